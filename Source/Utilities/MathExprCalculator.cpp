#include "MathExprCalculator.h"

#include "rtSysUtils.h"

#include <cmath>
#include <vector>

TBitNode::~TBitNode() {
    // A long formula ("1+1+1+...") makes a deep tree; take it apart without recursing so
    // that freeing it never runs out of stack.
    std::vector<std::unique_ptr<TBitNode>> pending;
    if (left)
        pending.push_back(std::move(left));
    if (right)
        pending.push_back(std::move(right));
    while (!pending.empty()) {
        std::unique_ptr<TBitNode> node = std::move(pending.back());
        pending.pop_back();
        if (node->left)
            pending.push_back(std::move(node->left));
        if (node->right)
            pending.push_back(std::move(node->right));
    }
}

// --- tokenizer ---

TMathExpressionParser::TMathExpressionParser(const QString& expression)
    : expr(rt::Trim(expression)), exprLen(int(expr.size())) {
    curPos = exprLen > 0 ? 1 : -1;
}

bool TMathExpressionParser::isLetter(QChar c) {
    const ushort u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

bool TMathExpressionParser::isNumber(QChar c) {
    const ushort u = c.unicode();
    return (u >= '0' && u <= '9') || u == '.' || u == ',';
}

bool TMathExpressionParser::isOperator(QChar c) {
    switch (c.unicode()) {
    case '(':
    case ')':
    case '*':
    case '+':
    case '-':
    case '/': return true;
    default: return false;
    }
}

bool TMathExpressionParser::isLetter(const QString& text) {
    for (QChar c : rt::Trim(text))
        if (!isLetter(c))
            return false;
    return true;
}

bool TMathExpressionParser::isNumber(const QString& text) {
    for (QChar c : rt::Trim(text))
        if (!isNumber(c))
            return false;
    return true;
}

bool TMathExpressionParser::isOperator(const QString& text) {
    const QString t = rt::Trim(text);
    return t.size() == 1 && isOperator(t[0]);
}

bool TMathExpressionParser::isValideExpr() {
    QString kept;
    kept.reserve(expr.size());
    for (QChar c : expr) {
        if (isBlank(c))
            continue;
        if (!isOperator(c) && !isNumber(c) && !isLetter(c))
            return false;
        kept += c;
    }
    expr = kept;
    exprLen = int(expr.size());
    if (exprLen == 0)
        curPos = -1;
    return true;
}

bool TMathExpressionParser::Next(QString& token) {
    token.clear();
    if (curPos < 1 || curPos > exprLen)
        return false;
    const bool operandBefore = !lastToken.isEmpty() && (isNumber(lastToken) || isLetter(lastToken));
    while (curPos <= exprLen) {
        const QChar c = expr[curPos - 1];
        if (isBlank(c)) {
            ++curPos;
            continue;
        }
        if (isNumber(c)) {
            token += c;
            ++curPos;
            if (curPos > exprLen)
                break;
            const QChar n = expr[curPos - 1];
            if (isBlank(n) || isLetter(n) || isOperator(n))
                break;
            if (isNumber(n))
                continue;
            break;  // a character outside the classes ends the number (not validated)
        }
        if ((c == u'(' || isLetter(c)) && operandBefore) {
            token = QStringLiteral("*");
            break;
        }
        token = c;
        ++curPos;
        break;
    }
    lastToken = rt::Trim(token);
    return true;
}

// --- calculator ---

TMathExprCalculator& TMathExprCalculator::GetInstance() {
    static TMathExprCalculator instance;
    return instance;
}

QString TMathExprCalculator::NullMessage() { return QStringLiteral("Express is null!"); }

QString TMathExprCalculator::InvalidMessage(const QString& expression) {
    return QStringLiteral("The expression \"%1\" is invalid").arg(expression);
}

QString TMathExprCalculator::ErrorMessage() {
    return QStringLiteral("Expression is error! please check it!");
}

QString TMathExprCalculator::VariableMessage(const QString& name) {
    return QStringLiteral("Can not get the variable %1 value!Can not calculate the formula!")
        .arg(name);
}

int TMathExprCalculator::getOperPri(QChar c) {
    switch (c.unicode()) {
    case '*':
    case '/': return 3;
    case '+':
    case '-': return 2;
    case '(': return 1;
    default: return 0;
    }
}

namespace {

using Operands = std::vector<std::unique_ptr<TBitNode>>;

// Gives the operator its two operands from the stack; false when one is missing. An
// unclosed "(" reaching here is a formula the user did not finish.
bool reduce(QChar op, Operands& operands) {
    if (op == u'(' || op.isNull() || operands.size() < 2)
        return false;
    auto node = std::make_unique<TBitNode>();
    node->oper = op;
    node->right = std::move(operands.back());
    operands.pop_back();
    node->left = std::move(operands.back());
    operands.pop_back();
    operands.push_back(std::move(node));
    return true;
}

}  // namespace

bool TMathExprCalculator::generateBitTree(const QString& expression,
                                          std::unique_ptr<TBitNode>& root,
                                          QString& errorText) const {
    const QString trimmed = rt::Trim(expression);
    if (trimmed.isEmpty()) {
        errorText = NullMessage();
        return false;
    }
    TMathExpressionParser parser(trimmed);
    if (!parser.isValideExpr()) {
        errorText = InvalidMessage(expression);
        return false;
    }
    std::vector<QChar> operators;
    Operands operands;
    bool ok = true;
    QString token;
    while (ok) {
        const bool more = parser.Next(token);
        if (!more && operators.empty())
            break;
        if (!token.isEmpty() && !isOperator(token)) {
            auto leaf = std::make_unique<TBitNode>();
            if (isLetter(token)) {
                leaf->varName = token;
            } else if (!rt::TryStrToFloat(token, leaf->value) || !std::isfinite(leaf->value)) {
                ok = false;
                break;
            }
            operands.push_back(std::move(leaf));
            continue;
        }
        const QChar c = token.isEmpty() ? QChar(u' ') : token[0];
        if (c == u'(') {
            operators.push_back(c);
        } else if (c == u')') {
            for (;;) {
                if (operators.empty()) {
                    ok = false;
                    break;
                }
                const QChar top = operators.back();
                operators.pop_back();
                if (top == u'(')
                    break;
                if (!reduce(top, operands)) {
                    ok = false;
                    break;
                }
            }
        } else {
            while (ok && !operators.empty() && getOperPri(operators.back()) >= getOperPri(c)) {
                const QChar top = operators.back();
                operators.pop_back();
                ok = reduce(top, operands);
            }
            if (c != u' ')
                operators.push_back(c);
        }
    }
    if (!ok || operands.size() != 1) {
        errorText = InvalidMessage(expression);
        return false;
    }
    root = std::move(operands.back());
    return true;
}

double TMathExprCalculator::CalculateBitTree(const TBitNode* node, const QStringList* variables,
                                             QString& errorText) const {
    const double result = calculate(node, variables, errorText, 0);
    if (errorText.isEmpty() && !std::isfinite(result))
        errorText = ErrorMessage();
    return errorText.isEmpty() ? result : 0;
}

double TMathExprCalculator::calculate(const TBitNode* node, const QStringList* variables,
                                      QString& errorText, int depth) const {
    if (!errorText.isEmpty() || !node)
        return 0;
    // No price formula nests this deep; a tree that does came from a damaged file and must
    // not take the stack with it.
    if (depth > kMaxDepth) {
        errorText = ErrorMessage();
        return 0;
    }
    if (node->left || node->right) {
        const double l = calculate(node->left.get(), variables, errorText, depth + 1);
        const double r = calculate(node->right.get(), variables, errorText, depth + 1);
        if (!errorText.isEmpty())
            return 0;
        double v = 0;
        switch (node->oper.unicode()) {
        case '*': v = l * r; break;
        case '+': v = l + r; break;
        case '-': v = l - r; break;
        case '/':
            if (r == 0) {
                errorText = ErrorMessage();
                return 0;
            }
            v = l / r;
            break;
        default: errorText = ErrorMessage(); return 0;
        }
        if (!std::isfinite(v)) {
            errorText = ErrorMessage();
            return 0;
        }
        return v;
    }
    if (isOperator(node->oper)) {
        errorText = ErrorMessage();
        return 0;
    }
    const QString name = rt::Trim(node->varName);
    if (!name.isEmpty() && isLetter(name)) {
        if (variables) {
            for (const QString& entry : *variables) {
                const qsizetype eq = entry.indexOf(u'=');
                if (eq <= 0 || !rt::SameText(entry.left(eq), name))
                    continue;
                double v = 0;
                if (rt::TryStrToFloat(entry.mid(eq + 1), v) && std::isfinite(v))
                    return v;
                break;
            }
        }
        errorText = VariableMessage(node->varName);
        return 0;
    }
    return node->value;
}

bool TMathExprCalculator::Evaluate(const QString& expression, const QStringList* variables,
                                   double& result, QString& errorText) const {
    std::unique_ptr<TBitNode> root;
    errorText.clear();
    if (!generateBitTree(expression, root, errorText))
        return false;
    result = CalculateBitTree(root.get(), variables, errorText);
    return errorText.isEmpty();
}
