/*
 * Computes Pearson's chi-square statistic for wins by department and turns it into a probability
 * and a verdict. ByDepartment builds one row per department, summing the statistic as it goes,
 * then passes the sum to ChiSquareP unless a case without a test applies. ChiSquareP picks one of
 * two expansions of the incomplete gamma function. No state is kept between calls.
 */
#include "core/fairness.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace Fairness
{

namespace
{

// P(a, x) by its series, for x < a + 1.
double LowerSeries(double a, double x)
{
    double term = 1.0 / a;
    double sum = term;
    for (int n = 1; n < 1000; ++n) {
        term *= x / (a + n);
        sum += term;
        if (std::abs(term) < std::abs(sum) * 1e-15)
            break;
    }
    // Working in logarithms keeps x^a and gamma(a) from overflowing for large a.
    return sum * std::exp(-x + a * std::log(x) - std::lgamma(a));
}

// Q(a, x) by its continued fraction (modified Lentz), for x >= a + 1.
double UpperFraction(double a, double x)
{
    constexpr double kTiny = 1e-300;
    double b = x + 1.0 - a;
    // A huge finite number stands in for infinity, so the first an / c is practically zero.
    double c = 1.0 / kTiny;
    double d = 1.0 / b;
    double h = d;
    for (int i = 1; i < 1000; ++i) {
        const double an = -i * (i - a);
        b += 2.0;
        d = an * d + b;
        if (std::abs(d) < kTiny)
            d = kTiny;
        c = b + an / c;
        if (std::abs(c) < kTiny)
            c = kTiny;
        d = 1.0 / d;
        const double step = d * c;
        h *= step;
        if (std::abs(step - 1.0) < 1e-15)
            break;
    }
    return std::exp(-x + a * std::log(x) - std::lgamma(a)) * h;
}

} // namespace

double ChiSquareP(double x, int degrees)
{
    // The negated comparison also catches NaN.
    if (degrees <= 0 || !(x > 0))
        return 1.0;
    const double a = degrees / 2.0;
    const double half = x / 2.0;
    // Each expansion converges quickly on its own side of a + 1. For x = 4 and 2 degrees, a = 1
    // and half = 2, so the fraction gives exp(-2), about 0.135.
    const double q = half < a + 1.0 ? 1.0 - LowerSeries(a, half) : UpperFraction(a, half);
    return std::clamp(q, 0.0, 1.0);
}

TTest ByDepartment(const QHash<QString, int> &headcount, const QHash<QString, int> &wins)
{
    TTest test;
    qint64 people = 0;
    for (const int count : headcount)
        people += std::max(0, count);
    for (const int count : wins)
        test.winners += std::max(0, count);

    // Departments that only appear among the wins get a row too; sorting removes the hash's
    // arbitrary order.
    QStringList names = headcount.keys();
    for (auto win = wins.cbegin(); win != wins.cend(); ++win)
        if (!headcount.contains(win.key()))
            names.append(win.key());
    names.sort();
    int tested = 0;
    bool outsiders = false;
    for (const QString &name : names) {
        TDepartment department;
        department.name = name;
        department.headcount = std::max(0, headcount.value(name));
        department.wins = std::max(0, wins.value(name));
        if (people > 0 && department.headcount > 0) {
            const double share = double(department.headcount) / double(people);
            department.expected = test.winners * share;
            // Two binomial standard deviations: 4 winners and a share of 0.75 expect 3, spread
            // 1.73, so the range is 1.27 to 4 after the cap.
            const double spread = 2.0 * std::sqrt(test.winners * share * (1.0 - share));
            department.low = std::max(0.0, department.expected - spread);
            department.high = std::min(double(test.winners), department.expected + spread);
            if (department.expected > 0) {
                const double off = department.wins - department.expected;
                test.chiSquare += off * off / department.expected;
                ++tested;
            }
        } else if (department.wins > 0) {
            outsiders = true; // won by nobody of the list
        }
        test.departments.append(department);
    }
    // The order matters: without winners nothing is tested either, and this reason must win over
    // the one about too few departments.
    if (test.winners == 0) {
        test.verdict = QCoreApplication::translate("Fairness", "还没有中奖者，无法检验");
    } else if (outsiders) {
        test.verdict
            = QCoreApplication::translate("Fairness", "有中奖者不在名单的部门中，无法检验");
    } else if (tested < 2) {
        test.verdict = QCoreApplication::translate("Fairness", "名单中不足两个部门，无法检验");
    } else {
        // Headcounts 30 and 10 with 2 wins each expect 3 and 1: the statistic is 1.33 with 1
        // degree, p about 0.25.
        test.degrees = tested - 1;
        test.p = ChiSquareP(test.chiSquare, test.degrees);
        test.verdict = test.p >= kSignificance
            ? QCoreApplication::translate("Fairness", "与随机抽取相符")
            : QCoreApplication::translate("Fairness", "偏离随机，需核查");
    }
    return test;
}

} // namespace Fairness
