#include "app/AppProfiles.h"

#include <QMetaObject>
#include <QPointer>

#include <utility>

#include "base/Trace.h"
#include "profiles/TextRules.h"

namespace r931 {

AppProfiles::AppProfiles(std::filesystem::path rulesFile,
                         std::unique_ptr<ActiveWindowSource> source, Window window)
    : rulesFile_(std::move(rulesFile)), source_(std::move(source)), window_(std::move(window)) {
  settle_.setSingleShot(true);
  connect(&settle_, &QTimer::timeout, this, [this] { Decide(); });
}

AppProfiles::~AppProfiles() {
  stop();
}

void AppProfiles::start() {
  AppRulesLoad loaded = LoadAppRules(rulesFile_);
  rules_ = std::move(loaded.rules);
  problems_ = std::move(loaded.problems);
  for (const std::string& problem : problems_) Trace("app-profiles.ini: " + problem);
  if (rules_.active()) Watch();
}

void AppProfiles::stop() {
  if (source_) source_->stop();
  watching_ = false;
  settle_.stop();
}

void AppProfiles::Watch() {
  if (watching_ || !source_) return;
  std::string why;
  QPointer<AppProfiles> self(this);
  // The source's thread only hands the class over to the window's thread.
  watching_ = source_->start(
      [self](const std::string& className) {
        QMetaObject::invokeMethod(
            self.data(),
            [self, className] {
              if (self) self->onActiveClass(className);
            },
            Qt::QueuedConnection);
      },
      &why);
  unavailable_ = watching_ ? QString() : QString::fromStdString(why);
  Trace("application profiles: " +
        (watching_ ? "watching the application in front through " + source_->name() : why));
}

FileWriteResult AppProfiles::setRules(const AppRules& rules) {
  FileWriteResult saved = SaveAppRules(rulesFile_, rules);
  if (!saved) {
    Trace(saved.message);
    return saved;
  }
  rules_ = rules;
  problems_.clear();
  if (rules_.active() || editing_)
    Watch();
  else
    stop();
  // A new rule may concern the application in front already.
  Decide();
  return saved;
}

void AppProfiles::onActiveClass(const std::string& className) {
  // Only a change counts: deciding on a repeated report would let a switch
  // held back by edits go the moment they are applied, before the report of
  // the window the click brought forward.
  if (!follower_.onActiveClass(className, window_.nowMs())) return;
  if (taken_ && !className.empty() && !EqualsIgnoringCase(className, pickSkips_)) {
    auto taken = std::move(taken_);
    taken_ = nullptr;
    taken(className);
  }
  Decide();
}

void AppProfiles::recheck() {
  // The click that applied or cancelled may have brought a window forward
  // whose report is still on its way: let it arrive and settle first.
  settle_.start(static_cast<int>(FocusFollower::kSettleMs));
}

QString AppProfiles::sourceName() const {
  return watching_ && source_ ? QString::fromStdString(source_->name()) : QString();
}

void AppProfiles::beginEditing() {
  editing_ = true;
  Watch();
}

void AppProfiles::endEditing() {
  editing_ = false;
  taken_ = nullptr;
  if (!rules_.active()) stop();
  recheck();
}

void AppProfiles::pickNext(std::function<void(const std::string&)> taken) {
  pickSkips_ = follower_.front().value_or(std::string());
  taken_ = std::move(taken);
}

void AppProfiles::cancelPick() {
  taken_ = nullptr;
}

void AppProfiles::Decide() {
  if (editing_) return;              // endEditing() asks again
  if (window_.dialogOpen()) return;  // the window asks again when it closes
  const std::uint32_t now = window_.nowMs();
  const ProfileList list = window_.profiles ? window_.profiles() : ProfileList{};
  if (const std::optional<int> profile =
          follower_.due(rules_, list, window_.selectedProfile(), window_.unsavedChanges(), now)) {
    window_.switchProfile(*profile);
    return;
  }
  // Still settling: ask again when the time is up.
  if (const std::optional<std::uint32_t> at = follower_.nextCheckAt()) {
    const auto wait = static_cast<std::int32_t>(*at - now);
    if (wait > 0) settle_.start(wait);
  }
}

}  // namespace r931
