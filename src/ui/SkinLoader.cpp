/*
 * Builds widget trees from the skin's layout files through QUiLoader. build resolves a res.xml id
 * or file name through Skin, loads the file, dresses the new tree with texts and pictures, and
 * then offers each widget with a tag property to the builder callback. createWidget makes the
 * custom control classes by name before QUiLoader handles the rest. Pages come from a second
 * loader that has no builder, so tags inside a page are left alone and the page arrives already
 * dressed.
 */
#include "ui/SkinLoader.h"

#include <QDir>
#include <QFile>
#include <QLayout>
#include <QVariant>

#include "ui/PageTags.h"
#include "ui/Skin.h"
#include "ui/SkinPictures.h"
#include "ui/WidgetText.h"
#include "ui/controls/CChartViewUI.h"
#include "ui/controls/CCircleProgressUI.h"
#include "ui/controls/CColorPaletteUI.h"
#include "ui/controls/CDeviceKeyButtonUI.h"
#include "ui/controls/CWndUI.h"

namespace r931 {

SkinLoader::SkinLoader(Builder builder, QObject* parent)
    : QUiLoader(parent), builder_(std::move(builder)) {
  // Relative picture paths in a .ui file resolve against this folder.
  setWorkingDirectory(QDir(Skin::instance().folder()));
}

QWidget* SkinLoader::createWidget(const QString& className, QWidget* parent, const QString& name) {
  QWidget* widget = nullptr;
  if (className == QLatin1String("CCircleProgressUI")) {
    widget = new CCircleProgressUI(parent);
  } else if (className == QLatin1String("CChartViewUI")) {
    widget = new CChartViewUI(parent);
  } else if (className == QLatin1String("CWndUI")) {
    widget = new CWndUI(parent);
  } else if (className == QLatin1String("CDeviceKeyButtonUI")) {
    widget = new CDeviceKeyButtonUI(parent);
  } else if (className == QLatin1String("CColorPaletteUI")) {
    widget = new CColorPaletteUI(parent);
  }
  // Class names other than the five custom controls go to QUiLoader, which makes Qt's own widgets.
  if (!widget) return QUiLoader::createWidget(className, parent, name);
  widget->setObjectName(name);
  return widget;
}

QWidget* SkinLoader::build(const QString& layout, QWidget* parent, QString* error) {
  const QString fileName = Skin::instance().layoutFile(layout);
  QFile file(Skin::instance().filePath(fileName));
  // An empty file name means the layout name was empty. When a name was found, the error also
  // gives the path that failed to open.
  if (fileName.isEmpty() || !file.open(QIODevice::ReadOnly)) {
    if (error) {
      *error = QStringLiteral("cannot open the layout \"%1\"").arg(layout);
      if (!fileName.isEmpty()) *error += QStringLiteral(": ") + file.fileName();
    }
    return nullptr;
  }
  // Set again on each build, because the skin folder may have changed since this loader was made.
  setWorkingDirectory(QDir(Skin::instance().folder()));
  QWidget* root = load(&file, parent);
  if (!root) {
    if (error) *error = QStringLiteral("%1: %2").arg(fileName, errorString());
    return nullptr;
  }
  // Pages come dressed from their own loader: dress this layout's own
  // widgets before the pages join it, so that no widget is styled twice.
  dress(root);
  expandTags(root);
  return root;
}

QWidget* SkinLoader::buildTag(const QString& tag, QWidget* parent, QString* error) {
  if (tag.compare(QLatin1String("CircleProgress"), Qt::CaseInsensitive) == 0) {
    return new CCircleProgressUI(parent);
  }
  if (tag.compare(QLatin1String("DeviceKeyButton"), Qt::CaseInsensitive) == 0) {
    return new CDeviceKeyButtonUI(parent);
  }
  return buildPage(tag, parent, error);
}

QWidget* SkinLoader::buildPage(const QString& tag, QWidget* parent, QString* error) {
  const QString file = pageFileForTag(tag);
  if (file.isEmpty()) return nullptr;
  // No builder is given, so expandTags returns at once and tags inside the page stay as
  // placeholders.
  SkinLoader pageLoader;
  QWidget* page = pageLoader.build(file, parent, error);
  // A failed page is recorded as a Skin problem only when the caller passed an error string to
  // hold the message. An unknown tag returns nullptr without setting any error.
  if (!page && error) Skin::instance().reportProblem(*error);
  return page;
}

void SkinLoader::expandTags(QWidget* root) {
  if (!builder_) return;
  // The list is taken before any replacement, so widgets made by the callback are not scanned for
  // tags themselves.
  const QList<QWidget*> all = root->findChildren<QWidget*>();
  for (QWidget* placeholder : all) {
    const QString tag = placeholder->property(kTagProperty).toString();
    if (tag.isEmpty()) continue;
    if (QWidget* built = builder_(tag, placeholder)) replacePlaceholder(placeholder, built);
  }
}

void SkinLoader::replacePlaceholder(QWidget* placeholder, QWidget* built) {
  QWidget* parent = placeholder->parentWidget();
  if (built->parentWidget() != parent) built->setParent(parent);
  // An element made for a tag takes the placeholder's name; a page keeps
  // the name of its own root.
  if (built->objectName().isEmpty()) built->setObjectName(placeholder->objectName());
  built->setSizePolicy(placeholder->sizePolicy());
  built->setMinimumSize(placeholder->minimumSize());
  built->setMaximumSize(placeholder->maximumSize());
  QLayout* layout = parent ? parent->layout() : nullptr;
  // replaceWidget searches only the parent's own layout. With no layout, or when the placeholder
  // is not in it, the new widget takes the placeholder's geometry instead.
  if (!layout || !layout->replaceWidget(placeholder, built, Qt::FindDirectChildrenOnly)) {
    built->setGeometry(placeholder->geometry());
  }
  // isHidden is used rather than isVisible because the tree is not shown yet. isVisible would be
  // false for every widget here, while isHidden reflects only explicit hiding.
  built->setVisible(!placeholder->isHidden());
  // Deleted only after the layout has swapped it out, so the layout keeps no pointer to it.
  delete placeholder;
}

void SkinLoader::dress(QWidget* root) {
  QList<QWidget*> all = root->findChildren<QWidget*>();
  // findChildren leaves out the root, so it is added first.
  all.prepend(root);
  for (QWidget* widget : all) applyResourceTexts(widget);
  SkinPictures::applyTree(root);
}

}  // namespace r931
