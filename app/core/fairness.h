#pragma once

#include <QHash>
#include <QList>
#include <QString>

// Whether a party's winners are spread over its departments as a fair draw spreads them: each
// department's share of the wins against its share of the people, and Pearson's chi-square test
// over the departments. It compares with the headcount of the whole names list, so a prize open to
// some groups only, or winners left out of later draws, make the expected shares approximate.

namespace Fairness
{

struct TDepartment {
    QString name;
    int headcount = 0;
    int wins = 0;
    double expected = 0; // the wins a fair draw gives it on average
    // The wins a fair draw gives it 95 times in 100 (about two standard deviations either side).
    double low = 0;
    double high = 0;
};

struct TTest {
    QList<TDepartment> departments; // by name
    int winners = 0;
    double chiSquare = 0;
    int degrees = 0; // departments less one; 0: no test
    double p = 1; // the chance of a spread at least this uneven from a fair draw
    // "与随机抽取相符", "偏离随机，需核查", or why no test could be made.
    QString verdict;
};

// Below this p the spread is called off random.
constexpr double kSignificance = 0.01;

// The test over departments: headcount by department (people of no department under an empty
// name count as their own department), wins by department of the winners that stand.
TTest ByDepartment(const QHash<QString, int> &headcount, const QHash<QString, int> &wins);

// The chance that a chi-square variable of degrees degrees of freedom is at least x (the
// regularised upper incomplete gamma function Q(degrees / 2, x / 2)); 1 for x <= 0.
double ChiSquareP(double x, int degrees);

} // namespace Fairness
