/*
 * Decodes skin pictures once and keeps them in a recently-used cache limited by decoded bytes.
 * decode trims a large, mostly transparent picture to its visible part plus a one-pixel margin,
 * and records the whole size and the offset of that part. SkinPicture's draw methods map the
 * trimmed part back into the whole picture's place, so callers draw it as if it were untrimmed.
 * get compares each file's modification time and size to decode changed files again, moves hits to
 * the front of uses_, and evicts from the back.
 */
#include "ui/SkinPictureCache.h"

#include <qdrawutil.h>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>

namespace r931 {
namespace {

// Below this many pixels a picture is kept whole: trimming would save little.
constexpr qint64 kTrimFromPixels = 128 * 128;

// The rectangle of pixels that are not fully transparent, or empty.
QRect visibleRect(const QImage& image) {
  // Starting right at -1 marks "nothing opaque yet". Example: opaque pixels only at (3,5) and
  // (10,7) give the rectangle (3,5)-(10,7).
  int left = image.width(), top = image.height(), right = -1, bottom = -1;
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if (qAlpha(line[x]) == 0) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = y;
    }
  }
  return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

SkinPicture decode(const QString& path) {
  QImageReader reader(path);
  QImage image = reader.read();
  if (image.isNull()) return {};
  SkinPicture picture;
  picture.size = image.size();
  if (image.hasAlphaChannel() && qint64(image.width()) * image.height() >= kTrimFromPixels) {
    // Converting to ARGB32 lets each scan line be read as QRgb values.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QRect keep = visibleRect(argb).adjusted(-1, -1, 1, 1) & argb.rect();
    // A fully transparent picture keeps a single pixel.
    if (keep.isEmpty()) keep = QRect(0, 0, 1, 1);
    // Trims only when the kept area is at most half the whole. Example: a 200x200 picture with a
    // 50x50 visible part keeps 52x52, and 2704*2 <= 40000, so it is trimmed.
    if (qint64(keep.width()) * keep.height() * 2 <= qint64(image.width()) * image.height()) {
      picture.offset = keep.topLeft();
      image = argb.copy(keep);
    }
  }
  picture.visible = QPixmap::fromImage(std::move(image));
  return picture;
}

}  // namespace

void SkinPicture::draw(QPainter& painter, const QRect& target) const {
  if (isNull() || target.isEmpty()) return;
  if (!isTrimmed()) {
    painter.drawPixmap(target, visible);
    return;
  }
  // Scale from the whole size to the target. Example: a 200x200 picture with offset (74,74) and a
  // 52x52 part, drawn into 100x100, lands at (+37,+37) with size 26x26.
  const qreal sx = qreal(target.width()) / size.width();
  const qreal sy = qreal(target.height()) / size.height();
  const QRectF part(target.left() + offset.x() * sx, target.top() + offset.y() * sy,
                    visible.width() * sx, visible.height() * sy);
  painter.drawPixmap(part, visible, QRectF(visible.rect()));
}

void SkinPicture::drawStretched(QPainter& painter, const QRect& target) const {
  if (isNull() || target.isEmpty()) return;
  // The caller's smoothing hint is restored afterwards.
  const bool smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  if (isTrimmed()) {
    draw(painter, target);
  } else {
    // Zero margins with StretchTile stretch the whole pixmap over the target.
    qDrawBorderPixmap(&painter, target, QMargins(), visible, visible.rect(), QMargins(),
                      QTileRules(Qt::StretchTile));
  }
  painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

void SkinPicture::drawCentred(QPainter& painter, const QRect& area) const {
  if (isNull()) return;
  QRect whole(QPoint(0, 0), size);
  whole.moveCenter(area.center());
  painter.save();
  painter.setClipRect(area, Qt::IntersectClip);
  // The visible part goes at its offset inside the centred whole, clipped to the area.
  painter.drawPixmap(whole.topLeft() + offset, visible);
  painter.restore();
}

QPixmap SkinPicture::whole() const {
  if (!isTrimmed()) return visible;
  QPixmap pixmap(size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.drawPixmap(offset, visible);
  return pixmap;
}

SkinPicture SkinPictureCache::get(const QString& path) {
  const QFileInfo info(path);
  const QDateTime modified = info.lastModified();
  const qint64 fileSize = info.size();
  auto it = entries_.find(path);
  if (it != entries_.end()) {
    // A hit needs both the same modification time and the same size. splice moves the node to the
    // front without invalidating the iterators held by the entries.
    if (it->modified == modified && it->fileSize == fileSize) {
      uses_.splice(uses_.begin(), uses_, it->use);
      return it->picture;
    }
    bytes_ -= it->bytes;
    uses_.erase(it->use);
    entries_.erase(it);
  }
  ++decodes_;
  Entry entry;
  // A file that fails to decode is cached as a null picture with 0 bytes, so it is not read again
  // until it changes.
  entry.picture = decode(path);
  entry.modified = modified;
  entry.fileSize = fileSize;
  const QPixmap& visible = entry.picture.visible;
  entry.bytes = qint64(visible.width()) * visible.height() * (visible.depth() / 8);
  uses_.push_front(path);
  entry.use = uses_.begin();
  bytes_ += entry.bytes;
  // Copied before the entry is moved into the hash.
  const SkinPicture picture = entry.picture;
  entries_.insert(path, std::move(entry));
  evictBeyondBudget();
  return picture;
}

void SkinPictureCache::evictBeyondBudget() {
  // The picture just asked for stays, however large.
  while (bytes_ > kBudgetBytes && uses_.size() > 1) {
    // The back of uses_ is the least recently asked for.
    auto last = entries_.find(uses_.back());
    bytes_ -= last->bytes;
    entries_.erase(last);
    uses_.pop_back();
  }
}

void SkinPictureCache::clear() {
  // decodes_ is left as it is, so the test count survives a clear.
  entries_.clear();
  uses_.clear();
  bytes_ = 0;
}

}  // namespace r931
