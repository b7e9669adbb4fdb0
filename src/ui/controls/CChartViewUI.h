#pragma once

#include <QColor>
#include <QString>
#include <QVector>
#include <QWidget>

namespace r931 {

struct ChartItem {
  QString label;
  double value = 0.0;
};

// A pie or histogram chart of labelled values, with an optional legend
// (pie) or text band (histogram).
class CChartViewUI : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString view READ viewName WRITE setViewName)
  Q_PROPERTY(QString shadowimage MEMBER shadowImage_)
  Q_PROPERTY(int shadowimageheight MEMBER shadowImageHeight_)
  Q_PROPERTY(QString pillarimage MEMBER pillarImage_)
  Q_PROPERTY(int pillarimagewidth MEMBER pillarImageWidth_)
  Q_PROPERTY(bool showhtml MEMBER showHtml_)
  Q_PROPERTY(bool showtext MEMBER showText_)
  // The layout attribute "font" (a font index); "font" itself is the
  // widget's QFont, which the chart draws its texts in.
  Q_PROPERTY(int fontindex MEMBER fontIndex_)

 public:
  enum class View { Pie, Histogram };

  // The slice colours, used in turn.
  static constexpr int kSliceColourCount = 18;
  static QColor sliceColour(int index);

  explicit CChartViewUI(QWidget* parent = nullptr);

  // Sets an attribute by its layout name, compared exactly: "view" ("pie"
  // or "histpgram"), "shadowimage", "pillarimage", "shadowimageheight",
  // "pillarimagewidth", "font", "showhtml", "showtext". false for others.
  bool setSkinAttribute(const QString& name, const QString& value);

  void addItem(const QString& label, double value);
  void clearItems();
  const QVector<ChartItem>& items() const { return items_; }

  View view() const { return view_; }
  QString viewName() const;
  void setViewName(const QString& name);
  QString shadowImage() const { return shadowImage_; }
  QString pillarImage() const { return pillarImage_; }
  int shadowImageHeight() const { return shadowImageHeight_; }
  int pillarImageWidth() const { return pillarImageWidth_; }
  bool showText() const { return showText_; }
  bool showHtml() const { return showHtml_; }
  int fontIndex() const { return fontIndex_; }
  QColor textColour() const { return textColour_; }
  void setTextColour(const QColor& colour);

  void paintPie(QPainter& painter);
  void paintHistogram(QPainter& painter);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void drawLabel(QPainter& painter, const QRect& box, const QString& label, int flags);

  QVector<ChartItem> items_;
  View view_ = View::Pie;
  QString shadowImage_;
  int shadowImageHeight_ = 0;
  QString pillarImage_;
  int pillarImageWidth_ = 0;
  QColor textColour_ = QColor::fromRgba(0);
  bool showHtml_ = false;
  bool showText_ = true;
  int fontIndex_ = -1;
};

}  // namespace r931
