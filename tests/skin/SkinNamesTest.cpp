// The skin against the names the program looks up (app/ControlNames.h):
// every control and menu entry in the layout or menu that must hold it,
// with the slider ranges, list lengths, option groups, page tags, styles
// and layout ids the program relies on.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QXmlStreamReader>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/ControlNames.h"
#include "app/pages/LightingPage.h"
#include "settings/DpiTable.h"
#include "ui/PageTags.h"

namespace r931 {
namespace {

using namespace names;

QString SkinFile(const char* file) {
  return QDir(QStringLiteral(R931_SKIN_DIR)).filePath(QLatin1String(file));
}

bool IsMenu(const char* file) {
  for (const char* menu : kMenus) {
    if (QLatin1String(menu) == QLatin1String(file)) return true;
  }
  return false;
}

// A widget of a .ui layout: its class, parent (index, -1 for the top), the
// text of its own properties and the number of its own items.
struct Widget {
  QString name;
  QString cls;
  int parent = -1;
  std::map<QString, QString> properties;
  int items = 0;
};

struct Layout {
  QString error;  // empty when the file was read
  std::vector<Widget> widgets;

  const Widget* find(const QString& name) const {
    for (const Widget& widget : widgets) {
      if (widget.name == name) return &widget;
    }
    return nullptr;
  }
};

// Parses a Qt .ui layout with two stacks: `open` holds the tags of the open elements, and
// `widgetsOpen` holds the indices of the open widgets. Each end element pops one tag. When that
// tag is "widget", it also pops the innermost widget index. A file that cannot be opened yields an
// empty layout that carries the error.
Layout ReadLayout(const char* file) {
  Layout layout;
  QFile in(SkinFile(file));
  if (!in.open(QIODevice::ReadOnly)) {
    layout.error = QStringLiteral("cannot open ") + in.fileName();
    return layout;
  }
  QXmlStreamReader xml(&in);
  std::vector<QString> open;
  std::vector<int> widgetsOpen;
  while (!xml.atEnd()) {
    const QXmlStreamReader::TokenType token = xml.readNext();
    if (token == QXmlStreamReader::EndElement) {
      // Property elements are consumed whole and never pushed. Every other element is pushed. So
      // the tag on top of `open` always belongs to the element that is ending.
      if (open.back() == QLatin1String("widget")) widgetsOpen.pop_back();
      open.pop_back();
      continue;
    }
    if (token != QXmlStreamReader::StartElement) continue;
    const QString tag = xml.name().toString();
    // Only direct children of a widget count. A <property> under a <layout> or an <item> has
    // another tag on top of the stack and is ignored, so an item's text never becomes a property
    // of the widget.
    const bool inWidget = !open.empty() && open.back() == QLatin1String("widget");
    if (tag == QLatin1String("widget")) {
      Widget widget;
      widget.name = xml.attributes().value(QLatin1String("name")).toString();
      widget.cls = xml.attributes().value(QLatin1String("class")).toString();
      // The parent is the nearest enclosing widget, even across <layout> elements in between.
      // Top-level widgets get -1.
      widget.parent = widgetsOpen.empty() ? -1 : widgetsOpen.back();
      // Before push_back, the size equals the index the new widget is about to take.
      widgetsOpen.push_back(static_cast<int>(layout.widgets.size()));
      layout.widgets.push_back(widget);
    } else if (inWidget && tag == QLatin1String("item")) {
      // The item is counted on the innermost open widget. Items nested inside another item are not
      // counted, because "item" is then on top of the stack.
      ++layout.widgets[static_cast<std::size_t>(widgetsOpen.back())].items;
    } else if (inWidget && tag == QLatin1String("property")) {
      const QString property = xml.attributes().value(QLatin1String("name")).toString();
      // <property name="minimum"><number>0</number></property>
      if (!xml.readNextStartElement()) continue;  // at the property's end
      // IncludeChildElements joins the text of nested elements. For example, <number>0</number>
      // gives "0".
      const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
      layout.widgets[static_cast<std::size_t>(widgetsOpen.back())].properties[property] = text;
      // The cursor is at the value's end tag. Skipping the current element runs through the
      // property's own end tag, so that end tag never reaches the EndElement branch.
      xml.skipCurrentElement();
      continue;
    }
    open.push_back(tag);
  }
  // A parse error stops the loop early. The widgets read up to that point are kept beside the
  // error, so callers must check `error` to tell a short layout from a broken one.
  if (xml.hasError()) {
    layout.error =
        QStringLiteral("%1: not well-formed: %2").arg(QLatin1String(file), xml.errorString());
  }
  return layout;
}

// The start elements of a skin file other than a layout, in order.
struct Element {
  QString tag;
  std::map<QString, QString> attributes;
};

// An absent attribute gives a null QString. isEmpty() treats it the same as an attribute that is
// present but empty.
QString Attribute(const Element& element, const char* name) {
  const auto found = element.attributes.find(QLatin1String(name));
  return found == element.attributes.end() ? QString() : found->second;
}

// Records every start element with all its attributes, flat and without nesting. `error` is only
// written on failure, so callers pass an empty string and test it afterwards.
std::vector<Element> ReadElements(const char* file, QString* error) {
  std::vector<Element> elements;
  QFile in(SkinFile(file));
  if (!in.open(QIODevice::ReadOnly)) {
    *error = QStringLiteral("cannot open ") + in.fileName();
    return elements;
  }
  QXmlStreamReader xml(&in);
  // Stops at the first parse error as well as at the end of the file.
  while (xml.readNext() != QXmlStreamReader::Invalid && !xml.atEnd()) {
    if (!xml.isStartElement()) continue;
    Element element{xml.name().toString(), {}};
    for (const QXmlStreamAttribute& attribute : xml.attributes()) {
      element.attributes[attribute.name().toString()] = attribute.value().toString();
    }
    elements.push_back(element);
  }
  if (xml.hasError()) *error = QStringLiteral("%1: %2").arg(QLatin1String(file), xml.errorString());
  return elements;
}

// The function-local map parses each layout once per test run and shares the result among all
// tests. Failed reads are cached too, with their error. std::map nodes never move, so the returned
// reference stays valid as more files are added.
const Layout& CachedLayout(const char* file) {
  static std::map<std::string, Layout> read;
  auto found = read.find(file);
  if (found == read.end()) found = read.emplace(file, ReadLayout(file)).first;
  return found->second;
}

// The read error is dropped here. A broken or missing menu file simply yields no entries, so each
// lookup fails on its own. MenusHaveNamedEntriesWithTexts reports the error itself.
std::set<QString> MenuEntries(const char* file) {
  QString error;
  std::set<QString> entries;
  for (const Element& element : ReadElements(file, &error)) {
    if (element.tag == QLatin1String("MenuElement")) entries.insert(Attribute(element, "name"));
  }
  return entries;
}

// The names an entry of kInSkin stands for.
std::vector<QString> Expand(const InSkin& entry) {
  if (entry.name != nullptr) return {QLatin1String(entry.name)};
  std::vector<QString> out;
  for (int n = entry.family.first; n <= entry.family.last; ++n)
    out.push_back(Member(entry.family, n));
  return out;
}

std::string Text(const QString& text) {
  return text.toStdString();
}

TEST(SkinNames, EveryControlAndMenuEntryIsInItsFile) {
  for (const InSkin& entry : kInSkin) {
    const bool menu = IsMenu(entry.file);
    const std::set<QString> entries = menu ? MenuEntries(entry.file) : std::set<QString>{};
    const Layout* layout = menu ? nullptr : &CachedLayout(entry.file);
    // For a menu, `layout` is null, but the condition is then true. gtest only builds the failure
    // message when the check fails, so the null pointer is never dereferenced.
    ASSERT_TRUE(menu || layout->error.isEmpty()) << Text(layout->error);
    const std::vector<QString> expanded = Expand(entry);
    // An ASSERT failure ends the whole test at the first empty family, not just this entry.
    ASSERT_FALSE(expanded.empty()) << entry.file << ": an empty family " << entry.family.prefix;
    for (const QString& name : expanded) {
      if (menu) {
        EXPECT_TRUE(entries.count(name))
            << entry.file << ": no menu entry named \"" << Text(name) << "\"";
      } else {
        EXPECT_TRUE(layout->find(name))
            << entry.file << ": no control named \"" << Text(name) << "\"";
      }
    }
  }
}

// Known absent means absent: once the skin has such a control it leaves
// the list and joins the table.
TEST(SkinNames, KnownAbsentNamesAreInNoLayout) {
  // The set removes duplicate files and keeps only layouts. Menu files are never checked for
  // absent names.
  std::set<std::string> layouts;
  for (const InSkin& entry : kInSkin) {
    if (!IsMenu(entry.file)) layouts.insert(entry.file);
  }
  for (const char* absent : kKnownAbsent) {
    for (const std::string& file : layouts) {
      // A layout that failed to read has no widgets, so it passes this check.
      // EveryControlAndMenuEntryIsInItsFile reports the failed read instead.
      EXPECT_FALSE(CachedLayout(file.c_str()).find(QLatin1String(absent)))
          << file << " holds \"" << absent << "\": move it from kKnownAbsent into kInSkin";
    }
  }
}

// Sliders whose positions the program's tables read.
TEST(SkinNames, SlidersHaveTheRangesTheProgramReads) {
  struct Case {
    const char* file;
    QString name;
    int minimum;
    int maximum;
  };
  // Each maximum is a count minus one, so every slider position from the minimum upward indexes
  // one entry of its table.
  std::vector<Case> cases{
      {kDpiLayout, QLatin1String(kReportSlider), 0, dpi::kReportRateCount - 1},
      {kPointerLayout, QLatin1String(kClickSlider), 1, 9},
      {kPointerLayout, QLatin1String(kMoveSlider), 0, 10},
  };
  for (int stage = kStageSliders.first; stage <= kStageSliders.last; ++stage) {
    cases.push_back({kDpiLayout, Member(kStageSliders, stage), 0, dpi::kPositionCount - 1});
  }
  for (const Case& c : cases) {
    const Widget* slider = CachedLayout(c.file).find(c.name);
    ASSERT_TRUE(slider) << c.file << ": no control named \"" << Text(c.name) << "\"";
    EXPECT_EQ(Text(slider->cls), "QSlider") << c.file << ": " << Text(c.name);
    // A property left out of the .ui file falls back to the given default. The defaults, 0 and 99,
    // are QSlider's own minimum and maximum, so a slider that omits `maximum` is checked as 99.
    const auto number = [&](const char* property, const char* otherwise) {
      const auto found = slider->properties.find(QLatin1String(property));
      return (found == slider->properties.end() ? QLatin1String(otherwise) : found->second).toInt();
    };
    EXPECT_EQ(number("minimum", "0"), c.minimum) << c.file << ": " << Text(c.name);
    EXPECT_EQ(number("maximum", "99"), c.maximum) << c.file << ": " << Text(c.name);
  }
}

// Lists whose item counts the program relies on (at most -1: no limit).
TEST(SkinNames, ListsHaveTheItemsTheProgramCounts) {
  struct Case {
    const char* file;
    QString name;
    int atLeast;
    int atMost;
  };
  // Names a member of kFunctionListsA by its number. For example, function(11) is the list
  // numbered 11.
  const auto function = [](int n) { return Member(kFunctionListsA, n); };
  constexpr int kSpeedItems = LightingPage::kSpeedItemBase + 1;
  std::vector<Case> cases{
      {kButtonsLayout, QLatin1String(kFunctionList), 12, -1},
      {kButtonsLayout, function(11), 5, 5},
      {kButtonsLayout, function(12), 2, 2},
      {kButtonsLayout, function(13), 2, 2},
      {kButtonsLayout, function(14), 3, 3},
      {kButtonsLayout, function(21), 18, 18},
      {kButtonsLayout, function(22), 3, 3},
      {kButtonsLayout, function(24), 5, -1},
      {kButtonsLayout, function(26), 11, 11},
  };
  for (const char* speed : {kBreathSpeed, kBlinkSpeed, kReactSpeed, kCloseSpeed}) {
    cases.push_back({kLightingLayout, QLatin1String(speed), kSpeedItems, kSpeedItems});
  }
  for (const char* level : {kLightList, kBreathLevel, kBlinkLevel, kReactLevel, kCloseLevel}) {
    cases.push_back({kLightingLayout, QLatin1String(level), 1, -1});
  }
  // Item counts are the direct <item> children that ReadLayout counted. A negative `atMost` skips
  // the upper bound.
  for (const Case& c : cases) {
    const Widget* list = CachedLayout(c.file).find(c.name);
    ASSERT_TRUE(list) << c.file << ": no control named \"" << Text(c.name) << "\"";
    EXPECT_GE(list->items, c.atLeast) << c.file << ": " << Text(c.name);
    if (c.atMost >= 0) {
      EXPECT_LE(list->items, c.atMost) << c.file << ": " << Text(c.name);
    }
  }
}

// Options that form one group: radio buttons under one parent, with no
// other radio button beside them.
TEST(SkinNames, OptionsFormTheirGroups) {
  struct Group {
    const char* file;
    std::vector<QString> names;
  };
  // This is the same inclusive expansion as Expand, applied to a bare Family.
  const auto family = [](const Family& f) {
    std::vector<QString> out;
    for (int n = f.first; n <= f.last; ++n) out.push_back(Member(f, n));
    return out;
  };
  std::vector<QString> tabs;
  for (const char* tab : kTabs) tabs.push_back(QLatin1String(tab));
  const std::vector<Group> groups{
      {kMainLayout, tabs},
      {kMainLayout, family(kProfileOptions)},
      {kDpiLayout, family(kStageOptions)},
      {kLightingLayout, family(kLightModes)},
  };
  for (const Group& group : groups) {
    const Layout& layout = CachedLayout(group.file);
    // Qt groups auto-exclusive radio buttons by parent. The options are therefore checked in two
    // steps: first that all of them share one parent, then that no other radio button sits under
    // that parent.
    std::set<int> parents;
    for (const QString& name : group.names) {
      const Widget* option = layout.find(name);
      ASSERT_TRUE(option) << group.file << ": no control named \"" << Text(name) << "\"";
      EXPECT_EQ(Text(option->cls), "QRadioButton") << group.file << ": " << Text(name);
      parents.insert(option->parent);
    }
    // ASSERT ends the test here, so the scan below always has exactly one parent to compare
    // against.
    ASSERT_EQ(parents.size(), 1u) << group.file << ": options " << Text(group.names.front())
                                  << ".. must share one parent";
    const std::set<QString> members(group.names.begin(), group.names.end());
    // Any radio button under the shared parent that is not a member fails. For example, a stray
    // fourth button beside three tabs would be joined into their group. When the parent is -1,
    // every top-level radio button is compared.
    for (const Widget& widget : layout.widgets) {
      if (widget.parent != *parents.begin() || widget.cls != QLatin1String("QRadioButton"))
        continue;
      EXPECT_TRUE(members.count(widget.name))
          << group.file << ": option " << Text(widget.name) << " shares the group of "
          << Text(group.names.front());
    }
  }
}

TEST(SkinNames, MainLayoutHoldsThePagesByKnownTags) {
  const Layout& main = CachedLayout(kMainLayout);
  ASSERT_TRUE(main.error.isEmpty()) << Text(main.error);
  std::set<QString> tags;
  // Widgets without the tag property, or with an empty tag, are not pages. Each tag found must map
  // through pageFileForTag to a non-empty file name, and that file must exist in the skin folder.
  for (const Widget& widget : main.widgets) {
    const auto tag = widget.properties.find(QLatin1String(kTagProperty));
    if (tag == widget.properties.end() || tag->second.isEmpty()) continue;
    tags.insert(tag->second);
    const QString file = pageFileForTag(tag->second);
    EXPECT_FALSE(file.isEmpty()) << "main.xml: unknown page tag \"" << Text(tag->second) << "\"";
    if (!file.isEmpty()) {
      EXPECT_TRUE(QFileInfo::exists(SkinFile(file.toLatin1().constData())))
          << "page tag " << Text(tag->second) << ": missing layout " << Text(file);
    }
  }
  // Tags are only collected above, so this second pass makes sure each required tag appears at
  // least once.
  for (const char* tag : kMainPageTags) {
    EXPECT_TRUE(tags.count(QLatin1String(tag)))
        << "main.xml: no page placeholder with tag \"" << tag << "\"";
  }
}

TEST(SkinNames, MenusHaveNamedEntriesWithTexts) {
  for (const char* file : kMenus) {
    QString error;
    const std::vector<Element> elements = ReadElements(file, &error);
    ASSERT_TRUE(error.isEmpty()) << Text(error);
    ASSERT_FALSE(elements.empty()) << file;
    // The first start element read is the document's root.
    EXPECT_EQ(Text(elements.front().tag), "Menu") << file << ": the root element must be <Menu>";
    std::set<QString> seen;
    for (const Element& element : elements) {
      if (element.tag != QLatin1String("MenuElement")) continue;
      const QString name = Attribute(element, "name");
      EXPECT_FALSE(Attribute(element, "textKey").isEmpty())
          << file << ": entry \"" << Text(name) << "\" has no textKey";
      // insert() returns false for a name already seen. Entries that lack a name all share the
      // empty name, so the second of them is reported as appearing twice.
      EXPECT_TRUE(seen.insert(name).second) << file << ": entry \"" << Text(name) << "\" twice";
    }
  }
}

TEST(SkinNames, StylesAndLayoutIdsAreThere) {
  QString error;
  std::set<QString> styles;
  for (const Element& element : ReadElements("styles.xml", &error)) {
    if (element.tag == QLatin1String("Style")) styles.insert(Attribute(element, "name"));
  }
  // The same `error` is reused for both reads. It is only written on failure, and this ASSERT
  // stops the test first, so the second read starts with an empty string.
  ASSERT_TRUE(error.isEmpty()) << Text(error);
  for (const char* style : kMacroStyles) {
    EXPECT_TRUE(styles.count(QLatin1String(style))) << "styles.xml: no style \"" << style << "\"";
  }

  // If an id appears twice, the later entry's file wins.
  std::map<QString, QString> ids;
  for (const Element& element : ReadElements("res.xml", &error)) {
    if (element.tag != QLatin1String("Layout")) continue;
    ids[Attribute(element, "id")] = Attribute(element, "file");
  }
  ASSERT_TRUE(error.isEmpty()) << Text(error);
  for (const char* id : {kMainLayoutId, kMessageLayoutId, kSkinChooserLayoutId}) {
    EXPECT_TRUE(ids.count(QLatin1String(id))) << "res.xml: no layout id \"" << id << "\"";
  }
  for (const auto& [id, file] : ids) {
    // Every listed id is checked, not just the three required ones. An entry without a `file`
    // attribute fails here as well.
    EXPECT_TRUE(!file.isEmpty() && QFileInfo::exists(SkinFile(file.toLatin1().constData())))
        << "res.xml: " << Text(id) << " names a missing file \"" << Text(file) << "\"";
  }
}

}  // namespace
}  // namespace r931
