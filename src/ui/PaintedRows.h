#pragma once

// Rows of a list drawn by a delegate instead of a widget each: a row is a
// plain item whose name, user data and labels (a named style of
// styles.xml and a text each) are item data, and the delegate paints the
// labels with their styles' colours, fonts, widths and pictures. Control
// hands such rows and their labels out as it hands out widget rows, so a
// list of thousands of rows costs no widget and no style sheet per row.

#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>

class QListWidget;
class QListWidgetItem;

namespace r931 {

namespace paintedrows {
// Item data roles of a painted row.
inline constexpr int kNameRole = Qt::UserRole + 0x931;
inline constexpr int kUserDataRole = kNameRole + 1;
inline constexpr int kUserIntRole = kNameRole + 2;
inline constexpr int kStylesRole = kNameRole + 3;    // QStringList, one per label
inline constexpr int kTextsRole = kNameRole + 4;     // QStringList, one per label
inline constexpr int kResourceRole = kNameRole + 5;  // QStringList of "1"/"0", one per label

// Whether the list makes its new rows painted ones.
bool enabled(const QListWidget* list);
// Turns painted rows on (new rows only) and installs the delegate once;
// off, new rows are widgets again (the delegate still paints the others).
void enable(QListWidget* list);
void disable(QListWidget* list);

// The label's text as shown: its language text when its text is a key.
QString shownText(const QListWidgetItem* item, int label);
}  // namespace paintedrows

class PaintedRowDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
};

}  // namespace r931
