#pragma once

// A publisher and its receivers that know each other: an observer calls
// every attached receiver in the order they were attached, and each side
// forgets the other when it is destroyed, so neither ever calls a dead one.
//
// Both sides keep their partners under a sequence number of their own, so
// a receiver attached twice is called twice and one detach removes one
// attachment. Single-threaded: publish, attach and detach on one thread.

#include <cstddef>
#include <map>
#include <vector>

namespace r931 {

template <typename Result, typename Param>
class ReceiverImpl;

template <typename Result, typename Param>
class ObserverImpl {
 public:
  using Receiver = ReceiverImpl<Result, Param>;

  ObserverImpl() = default;
  ObserverImpl(const ObserverImpl&) = delete;
  ObserverImpl& operator=(const ObserverImpl&) = delete;
  virtual ~ObserverImpl() {
    for (const auto& [sequence, receiver] : receivers_) receiver->ForgetObserver(this);
  }

  // A null receiver is ignored.
  void AttachReceiver(Receiver* receiver) {
    if (receiver == nullptr) return;
    receivers_.emplace(count_++, receiver);
    receiver->RecordObserver(this);
  }

  // Removes the receiver's earliest attachment; a receiver not attached (or
  // null) is ignored.
  void DetachReceiver(Receiver* receiver) {
    if (receiver == nullptr) return;
    for (auto it = receivers_.begin(); it != receivers_.end(); ++it) {
      if (it->second != receiver) continue;
      receivers_.erase(it);
      receiver->ForgetObserver(this);
      return;
    }
  }

  // Every receiver gets its own copy, in attach order; their results are
  // not looked at. A receiver detached by an earlier one's handling is not
  // called any more.
  void Publish(const Param& param) {
    std::vector<int> due;
    due.reserve(receivers_.size());
    for (const auto& entry : receivers_) due.push_back(entry.first);
    for (const int sequence : due) {
      const auto it = receivers_.find(sequence);
      if (it != receivers_.end()) it->second->OnSkinChanged(param);
    }
  }

  std::size_t ReceiverCount() const { return receivers_.size(); }

 private:
  int count_ = 0;
  std::map<int, Receiver*> receivers_;
};

template <typename Result, typename Param>
class ReceiverImpl {
 public:
  using Observer = ObserverImpl<Result, Param>;

  ReceiverImpl() = default;
  ReceiverImpl(const ReceiverImpl&) = delete;
  ReceiverImpl& operator=(const ReceiverImpl&) = delete;
  virtual ~ReceiverImpl() { DetachFromAll(); }

  // Leaves every observer this receiver is attached to.
  void DetachFromAll() {
    while (!observers_.empty()) observers_.begin()->second->DetachReceiver(this);
  }

  virtual Result OnSkinChanged(Param) { return Result{}; }

  std::size_t ObserverCount() const { return observers_.size(); }

 private:
  friend class ObserverImpl<Result, Param>;

  void RecordObserver(Observer* observer) { observers_.emplace(count_++, observer); }
  void ForgetObserver(Observer* observer) {
    for (auto it = observers_.begin(); it != observers_.end(); ++it) {
      if (it->second != observer) continue;
      observers_.erase(it);
      return;
    }
  }

  int count_ = 0;
  std::map<int, Observer*> observers_;
};

}  // namespace r931
