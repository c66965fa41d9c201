// Price formulas: precedence, inserted products, refused formulas and evaluation errors.
#include "MathExprCalculator.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// One error text serves both building and evaluating. When building fails, value keeps its 0 and
// built tells the two stages apart.
struct Outcome {
    bool built = false;
    double value = 0;
    QString error;
};

// Builds and evaluates in one go. The tree is owned here and only lent to CalculateBitTree, which
// is skipped for a refused formula because there is no valid tree to pass.
Outcome run(const QString& formula, const QStringList& vars = {}) {
    Outcome o;
    std::unique_ptr<TBitNode> root;
    const TMathExprCalculator& calc = TMathExprCalculator::GetInstance();
    o.built = calc.generateBitTree(formula, root, o.error);
    if (o.built)
        o.value = calc.CalculateBitTree(root.get(), &vars, o.error);
    return o;
}

}  // namespace

TEST(MathExprCalculator, EvaluatesWellFormedFormulas) {
    struct Case {
        const char* formula;
        QStringList vars;
        double want;
    } cases[] = {
        {"2+3*4", {}, 14},
        {"(2+3)*4", {}, 20},
        {"8-3-2", {}, 3},
        {"8/4/2", {}, 1},
        {"2(3+4)", {}, 14},
        {"A(B)", {"A=3", "B=7"}, 21},
        {"2A", {"A=1.5"}, 3},
        {"AB", {"A=2", "B=5"}, 10},
        {" 1 + 2 ", {}, 3},
        {"a+0.5", {"A=10.05"}, 10.55},
        {"A/B*2-1", {"A=9", "B=3"}, 5},
        {"((1))", {}, 1},
    };
    // Operators of equal rank group from the left: 8-3-2 is 3, not 7, and 8/4/2 is 1, not 4.
    // Variable names are single letters, so AB means A times B, 2 x 5 = 10. Case is ignored: "a"
    // finds the value given for A.
    for (const Case& c : cases) {
        const Outcome o = run(QString::fromLatin1(c.formula), c.vars);
        EXPECT_TRUE(o.built) << c.formula;
        EXPECT_TRUE(o.error.isEmpty()) << c.formula << ": " << o.error.toStdString();
        EXPECT_DOUBLE_EQ(o.value, c.want) << c.formula;
    }
}

TEST(MathExprCalculator, RefusesMalformedFormulasWithTheFormulaInTheMessage) {
    // There is no unary minus, so "-5" and "A*-1" are refused. Implied products work in one
    // direction only: "2A" and "2(3+4)" are accepted above, while "A2", "(1)(2)" and "(1)A" are
    // not.
    for (const char* formula : {"-5", "A*-1", "1+2)", "(1+2", "1$2", "A\u00e92", "A2", "()",
                                "(1)(2)", "(1)A", "(A2", "1,5", "1.2.3", "+", "2**3", ")("}) {
        const QString text = QString::fromUtf8(formula);
        const Outcome o = run(text);
        EXPECT_FALSE(o.built) << formula;
        EXPECT_EQ(o.error, QStringLiteral("The expression \"%1\" is invalid").arg(text)) << formula;
    }
    // A formula of blanks alone counts as empty and gets a message without the formula.
    EXPECT_EQ(run("   ").error, "Express is null!");
    EXPECT_EQ(run("").error, "Express is null!");
}

TEST(MathExprCalculator, ReportsEvaluationFaultsWithoutEscaping) {
    const QString variableB = "Can not get the variable B value!Can not calculate the formula!";
    EXPECT_EQ(run("A+B", {"A=1"}).error, variableB);
    EXPECT_EQ(run("A/B", {"A=1", "B=0"}).error, "Expression is error! please check it!");
    EXPECT_EQ(run("1/0").error, "Expression is error! please check it!");
    // 1e200 squared would be 1e400, beyond the range of a double, and is reported like a division
    // by zero.
    EXPECT_EQ(run("A*A", {"A=1e200"}).error, "Expression is error! please check it!");
    // A value with a comma is not a number, whatever the regional settings say.
    EXPECT_EQ(run("A", {"A=1,5"}).error,
              "Can not get the variable A value!Can not calculate the formula!");
    std::unique_ptr<TBitNode> root;
    QString error;
    ASSERT_TRUE(TMathExprCalculator::GetInstance().generateBitTree("A+1", root, error));
    // A null variable list acts like a missing variable: the result is 0 and the error names A.
    EXPECT_EQ(TMathExprCalculator::GetInstance().CalculateBitTree(root.get(), nullptr, error), 0);
    EXPECT_EQ(error, "Can not get the variable A value!Can not calculate the formula!");
}

TEST(MathExprCalculator, TokenizerInsertsProductsOnlyAfterOperands) {
    TMathExpressionParser p("2A(B)+C 3");
    // Accepted here although C3 puts two operands side by side; a formula such as "A2" is refused
    // later, by generateBitTree.
    ASSERT_TRUE(p.isValideExpr());
    EXPECT_EQ(p.expr, "2A(B)+C3");
    QStringList tokens;
    QString t;
    while (p.Next(t))
        tokens << t;
    // A product is inserted between 2 and A and between A and the bracket, but not between C and
    // 3.
    EXPECT_EQ(tokens, QStringList({"2", "*", "A", "*", "(", "B", ")", "+", "C", "3"}));
    EXPECT_EQ(TMathExprCalculator::getOperPri('*'), 3);
    EXPECT_EQ(TMathExprCalculator::getOperPri('-'), 2);
    // An opening bracket ranks below the operators, and a character that is no operator gives 0.
    EXPECT_EQ(TMathExprCalculator::getOperPri('('), 1);
    EXPECT_EQ(TMathExprCalculator::getOperPri('x'), 0);
}

TEST(MathExprCalculator, EvaluatesAndFreesADeepTreeWithoutRunningOutOfStack) {
    QString formula = "1";
    // Grouping from the left nests one level per addition, 200000 in all. Building succeeds, but
    // evaluation gives up with an error and 0 instead of 200001.
    for (int i = 0; i < 200000; ++i)
        formula += "+1";
    std::unique_ptr<TBitNode> root;
    QString error;
    ASSERT_TRUE(TMathExprCalculator::GetInstance().generateBitTree(formula, root, error));
    EXPECT_EQ(TMathExprCalculator::GetInstance().CalculateBitTree(root.get(), nullptr, error), 0);
    EXPECT_EQ(error, "Expression is error! please check it!");
    // Freed explicitly so that the release is part of the test; one nested destructor call per
    // level could exhaust the stack.
    root.reset();
}
