// bench_salary_formula [repeats]: the salary calculator on texts of nested brackets (1,000 to
// 500,000 deep, the deepest a 1 MB text), on a bracket per operation, and on the longest flat
// sum it takes, each compiled and evaluated `repeats` times (3). Prints the milliseconds of
// one evaluation and the result, so that a cost growing with the square of the depth shows.
#include "salary/model/MathsParser.h"

#include <QElapsedTimer>
#include <QStringList>

#include <cstdio>

namespace {

void SalaryFormulaBenchRun(const char* name, const QString& text, int repeats) {
  TCalculater_MathsParser calculator;
  double value = 0;
  QElapsedTimer timer;
  timer.start();
  for (int i = 0; i < repeats; ++i) value = calculator.Calculate(text);
  std::printf("%-34s %9lld chars %10.3f ms  = %g\n", name, static_cast<long long>(text.size()),
              timer.nsecsElapsed() / 1e6 / repeats, value);
}

}  // namespace

int main(int argc, char** argv) {
  const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  for (int depth : {1000, 10000, 100000, 500000}) {
    const QByteArray name = QStringLiteral("nested brackets, depth %1").arg(depth).toUtf8();
    SalaryFormulaBenchRun(name.constData(), QString(depth, u'(') + QStringLiteral("1+2") + QString(depth, u')'), repeats);
  }
  QString steps = QStringLiteral("1");
  for (int i = 0; i < 40; ++i) steps = QStringLiteral("(") + steps + QStringLiteral("+1)");
  SalaryFormulaBenchRun("a bracket per operation (40)", steps, repeats);
  QStringList ones;
  for (int i = 0; i < 45; ++i) ones << QStringLiteral("1234567.5");
  SalaryFormulaBenchRun("flat sum of 45 numbers", ones.join(u'+'), repeats);
  return 0;
}
