#pragma once

#include <QUiLoader>

#include <functional>

namespace r931 {

// Builds widget trees from the skin's layouts (Qt Designer .ui files). It
// knows the custom control classes by their names, resolves pictures from
// the skin folder, and offers every placeholder with a `tag` property to a
// builder callback that may replace it with a widget of its own.
class SkinLoader : public QUiLoader {
  Q_OBJECT
 public:
  // Answers the widget for a placeholder's tag, or nullptr to keep the
  // placeholder. A tree built straight under the placeholder's parent is
  // styled once; one moved there afterwards is styled again, widget by widget.
  using Builder = std::function<QWidget*(const QString& tag, QWidget* placeholder)>;

  explicit SkinLoader(Builder builder = {}, QObject* parent = nullptr);

  QWidget* createWidget(const QString& className, QWidget* parent = nullptr,
                        const QString& name = QString()) override;

  // Builds the layout named by a res.xml id or a file name. nullptr with
  // `error` set when the file is missing or cannot be built.
  QWidget* build(const QString& layout, QWidget* parent, QString* error);

  // The widget for a tag the program knows: a page (buildPage) or the
  // layout elements "CircleProgress" and "DeviceKeyButton". nullptr else.
  static QWidget* buildTag(const QString& tag, QWidget* parent = nullptr, QString* error = nullptr);

  // Builds a page for a known page tag with a loader that offers no tags
  // (tags inside a page are not expanded again). nullptr for other tags.
  static QWidget* buildPage(const QString& tag, QWidget* parent = nullptr,
                            QString* error = nullptr);

  // Dresses a freshly built tree: pictures, texts, list and slider defaults.
  static void dress(QWidget* root);

  // Puts `built` where `placeholder` is (its parent, layout place, name when
  // it has none, size limits and visibility) and deletes the placeholder.
  static void replacePlaceholder(QWidget* placeholder, QWidget* built);

 private:
  void expandTags(QWidget* root);

  Builder builder_;
};

}  // namespace r931
