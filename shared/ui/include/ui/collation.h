// How lists order and find their entries. The order of sorted lists (the sorted combo box, the
// file list box) is the issue order (text/issueorder.h): the Turkish alphabet, letter case
// disregarded, runs of digits as numbers. A list's typed-letter jump finds entries by the
// programs' one search rule (text/match.h).
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <functional>

namespace ui {

// True when a sorts before b.
bool textLess(const QString& a, const QString& b);

// True when `text` begins with `prefix` by the search rule.
bool startsWithText(const QString& text, const QString& prefix);

// The letters typed into a list one after another: those typed within the keyboard input
// interval of each other make one text, as in every list box.
class TypedText {
  public:
    // The text so far with `typed` added.
    QString add(const QString& typed);

  private:
    QString text_;
    QElapsedTimer last_;
};

// The entry a typed text jumps to among `count` entries (entry(i) gives each): the first one
// from `current` on that begins with `typed`, round past the end; a text of one letter, or of one
// letter typed again and again, begins after `current`, so that it steps through the entries
// with that letter. -1 when none begins so.
int entryStartingWith(int count, int current, const QString& typed,
                      const std::function<QString(int)>& entry);

}  // namespace ui
