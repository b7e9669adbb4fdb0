#pragma once

#include <QDateTime>
#include <QHash>
#include <QPixmap>
#include <QPoint>
#include <QSize>
#include <QString>

#include <list>

class QPainter;
class QRect;

namespace r931 {

// A picture of the skin as decoded once. A large picture that is mostly
// transparent (a highlight laid over the mouse) keeps only its visible part,
// with one transparent pixel around it so that scaling blends its edges as
// before, and where that part lies in the whole.
struct SkinPicture {
  QPixmap visible;
  QSize size;  // the whole picture's, as the file holds it
  QPoint offset;

  bool isNull() const { return visible.isNull(); }
  bool isTrimmed() const { return visible.size() != size; }
  // The whole picture scaled into `target`, as QPainter::drawPixmap draws
  // it with the painter's hints.
  void draw(QPainter& painter, const QRect& target) const;
  // The whole picture stretched into `target`, as a style sheet's
  // "border-image: url(...) 0 0 0 0 stretch stretch" draws it.
  void drawStretched(QPainter& painter, const QRect& target) const;
  // The whole picture unscaled, centred in `area`.
  void drawCentred(QPainter& painter, const QRect& area) const;
  // The whole picture as one pixmap (made anew when trimmed).
  QPixmap whole() const;
};

// Pictures by file, each decoded once however many controls show it. A file
// that changes on disk (a picture of the user's own) is decoded again. The
// pictures least recently asked for go once the decoded total passes
// kBudgetBytes; a control draws its pictures when it paints, so one gone
// is decoded again when next shown.
class SkinPictureCache {
 public:
  static constexpr qint64 kBudgetBytes = 12 * 1024 * 1024;

  // The picture in the file at `path` (absolute); null when the file is
  // missing or holds no picture Qt reads, which is remembered as well.
  SkinPicture get(const QString& path);
  // Files decoded so far, for the tests.
  int decodes() const { return decodes_; }
  qint64 bytes() const { return bytes_; }
  void clear();

 private:
  struct Entry {
    SkinPicture picture;
    QDateTime modified;
    qint64 fileSize = -1;
    qint64 bytes = 0;
    std::list<QString>::iterator use;
  };
  void evictBeyondBudget();

  QHash<QString, Entry> entries_;
  std::list<QString> uses_;  // most recent first
  qint64 bytes_ = 0;
  int decodes_ = 0;
};

}  // namespace r931
