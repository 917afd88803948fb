#pragma once
// What every print shares of its numbered list: the levels of a group path, the headings a change of
// path writes and their numerals, and an amount in words. The indentation of a heading's name belongs to
// each print's layout and stays there.
#include <QList>
#include <QString>
#include <QStringList>
#include <array>

namespace tavo::quotereports {

// The elements of a path split at "‧": element 0 the root, element k the level-k name.
QStringList splitPath(const QString& path);
// The levels below the root: 2 for Ｑ‧A‧T, 0 for the root alone or the empty path.
int pathLevels(const QString& path);

// Levels 1 to 4 get heading rows; deeper levels none.
inline constexpr int HeadingLevels = 4;

// The numeral of a heading: level 1 capital numerals (壹, 貳), level 2 common numerals (一, 二), level 3
// the character 64 + n (A, B, ... and on past Z), level 4 the character 96 + n (a, b, ... past z).
// Empty for any other level or a counter below 1.
QString headingNumeral(int level, int number);

struct Heading {
  int level = 0;
  int number = 0;
  QString numeral;
  QString name;
  bool operator==(const Heading&) const = default;
};

// The heading counters of one list. A level counts as changed when its own name or any name above it
// differs from the previous group's path (a level the previous path lacks counts as different); a changed
// level's counter goes up by 1 and the deeper counters start again, an unchanged level keeps its counter.
// Every counter starts at 0, so the first heading of every level is 1.
class HeadingNumbers {
 public:
  // The headings, in level order, that the group of `path` writes after the previous group; the first
  // group writes one for each of its levels up to 4. Equal paths write none.
  QList<Heading> next(const QString& path);

 private:
  QStringList previous_;
  std::array<int, HeadingLevels + 1> counters_{};
};

// An amount in capital numerals for the amount in words: rounded half to even to a whole number, "負"
// before the numerals of a negative amount's absolute value, the empty text for 0.
QString AmountInWords(double amount);

}  // namespace tavo::quotereports
