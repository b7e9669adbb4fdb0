#pragma once

// The sync sequences' host without a window: the selected profile and the
// profile files through the profile store, the pointer settings straight to
// the desktop. It keeps what each step reported, for r931ctl to say why a
// command failed.

#include "device/DeviceSync.h"
#include "platform/pointer/PointerApplier.h"
#include "profiles/ProfileStore.h"

namespace r931::ctl {

class FileSyncHost final : public SyncHost {
 public:
  FileSyncHost(ProfileStore& store, DeviceRegions& regions, PointerApplier& applier)
      : store_(store), regions_(regions), applier_(applier) {}

  void selectProfile(int index) override { selectWrite = store_.SetSelectedIndex(index); }
  bool loadProfile(int index) override {
    load = store_.Load(index, regions_);
    // The window's wheel slider shows the stored lines, which a save writes
    // back in place of 255 when the wheel scrolls one page.
    scrollSliderPosition = regions_.pointer.wheelLines;
    return load.result == ProfileReadResult::Read;
  }
  void showAndApplyPointerSettings() override {
    applier_.applyLoaded(regions_.pointer, load.scrollCheckSelected);
  }
  void applyPointerSettings() override { applier_.apply(regions_.pointer); }
  void saveCurrentProfile() override { save = store_.SaveCurrent(regions_, scrollSliderPosition); }
  void refreshSettingsControls() override {}
  void refreshButtonControls() override {}

  FileWriteResult selectWrite;
  ProfileLoad load;
  FileWriteResult save;
  int scrollSliderPosition = 0;

 private:
  ProfileStore& store_;
  DeviceRegions& regions_;
  PointerApplier& applier_;
};

}  // namespace r931::ctl
