#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

#include <memory>

// A price formula: arithmetic over numbers and one-letter variables that stand for live
// market values ("A+0.5", "2(A+B)/3"). Everything here is pure and independent of the
// regional settings: numbers are written with a point, there is no unary minus, two
// operands side by side are a product when the left one is a number or a variable.

// One node of a formula tree. An inner node holds its operator and owns both operands;
// freeing the root frees the whole tree.
class TBitNode {
public:
    TBitNode() = default;
    ~TBitNode();
    TBitNode(const TBitNode&) = delete;
    TBitNode& operator=(const TBitNode&) = delete;

    QChar oper;  // 0 in a leaf
    double value = 0;
    QString varName;  // the letter of a variable leaf
    std::unique_ptr<TBitNode> right;
    std::unique_ptr<TBitNode> left;
};

// The tokenizer over one formula.
class TMathExpressionParser {
public:
    explicit TMathExpressionParser(const QString& expression);

    // Drops the blanks; false when a character is neither an operator, a number character
    // nor a letter.
    bool isValideExpr();
    // The next token; false past the end. A "*" comes back in front of "(" or a letter that
    // follows a number or a variable.
    bool Next(QString& token);

    static bool isLetter(const QString& text);
    static bool isNumber(const QString& text);
    static bool isOperator(const QString& text);
    static bool isOperator(QChar c);
    static bool isLetter(QChar c);
    static bool isNumber(QChar c);
    static bool isBlank(QChar c) { return c.unicode() <= 32; }

    int curPos = -1;  // 1-based; -1 for an empty formula
    QString expr;
    int exprLen = 0;
    QString lastToken;
};

class TMathExprCalculator {
public:
    static TMathExprCalculator& GetInstance();

    // The four messages (English texts; a caller that translates keys them by this text).
    static QString NullMessage();
    static QString InvalidMessage(const QString& expression);
    static QString ErrorMessage();
    static QString VariableMessage(const QString& name);

    // Builds the tree of a formula. False: errorText says why and root is untouched.
    // Well-formed means one tree with every operator given both operands: an unclosed "(",
    // operands left side by side ("A2", "(1)(2)") and an empty "()" are refused rather than
    // read as something the user did not write, and so is a number that is not one ("1,5").
    bool generateBitTree(const QString& expression, std::unique_ptr<TBitNode>& root,
                         QString& errorText) const;
    // Evaluates a tree against name=value entries (names without regard to case; values in
    // plain decimal form). errorText must come in empty; non-empty on return means the
    // number is meaningless. A division by zero or an overflow is an evaluation error.
    double CalculateBitTree(const TBitNode* node, const QStringList* variables,
                            QString& errorText) const;
    static int getOperPri(QChar c);

    static bool isLetter(const QString& text) { return TMathExpressionParser::isLetter(text); }
    static bool isNumber(const QString& text) { return TMathExpressionParser::isNumber(text); }
    static bool isOperator(const QString& text) { return TMathExpressionParser::isOperator(text); }
    static bool isOperator(QChar c) { return TMathExpressionParser::isOperator(c); }

    // Builds, evaluates and frees: the value of a formula, or false with the message.
    bool Evaluate(const QString& expression, const QStringList* variables, double& result,
                  QString& errorText) const;

private:
    static constexpr int kMaxDepth = 10000;
    double calculate(const TBitNode* node, const QStringList* variables, QString& errorText,
                     int depth) const;
};
