/*
 * Hands reports, one at a time, from a caller to a thread of their own through a State that both
 * share. submit() copies the report in under the mutex and sets pending. Run() wakes, writes a
 * copy with the lock released, records whether the write was whole, clears pending and signals the
 * done eventfd. The caller watches doneFd(), then calls consumeDone() and lastSucceeded().
 */
#include "platform/hid/ReportWriter.h"

#include <cerrno>

namespace r931::hid {

// Held by the object and by its thread; whichever lets go last runs ~State, so the descriptor is
// closed only after any write in progress.
struct ReportWriter::State {
  State(std::shared_ptr<HidrawSystem> s, int descriptor) : system(std::move(s)), fd(descriptor) {}
  ~State() { system->close(fd); }

  std::shared_ptr<HidrawSystem> system;
  int fd;
  EventFd done;
  mutable std::mutex mutex;
  std::condition_variable wake;
  std::vector<std::uint8_t> report;
  bool pending = false;  // a report handed over and not finished yet
  bool stop = false;
  bool lastOk = false;
};

ReportWriter::ReportWriter(std::shared_ptr<HidrawSystem> system, int fd)
    : state_(std::make_shared<State>(std::move(system), fd)), thread_(Run, state_) {}

ReportWriter::~ReportWriter() {
  bool busy = false;
  {
    std::lock_guard lock(state_->mutex);
    state_->stop = true;
    // Read under the same lock that sets stop: if no report is pending, the thread is waiting or
    // about to wait, and stop ends that wait, so join() cannot block on a write.
    busy = state_->pending;
  }
  state_->wake.notify_one();
  // A write stuck in the kernel must not hold up the closing thread; the
  // thread keeps the state, and with it the descriptor, until it ends.
  if (busy) {
    thread_.detach();
  } else {
    thread_.join();
  }
}

int ReportWriter::fd() const {
  return state_->fd;
}

bool ReportWriter::idle() const {
  std::lock_guard lock(state_->mutex);
  return !state_->pending;
}

void ReportWriter::submit(std::span<const std::uint8_t> report) {
  {
    std::lock_guard lock(state_->mutex);
    state_->report.assign(report.begin(), report.end());
    state_->pending = true;
  }
  state_->wake.notify_one();
}

int ReportWriter::doneFd() const {
  return state_->done.fd();
}

void ReportWriter::consumeDone() {
  state_->done.consume();
}

bool ReportWriter::lastSucceeded() const {
  std::lock_guard lock(state_->mutex);
  return state_->lastOk;
}

void ReportWriter::Run(std::shared_ptr<State> state) {
  std::unique_lock lock(state->mutex);
  for (;;) {
    state->wake.wait(lock, [&] { return state->stop || state->pending; });
    // With stop and a report both set, the report is still written before the thread ends.
    if (!state->pending) return;  // stopped with nothing to write
    // The copy lets the lock be dropped for the write, so idle(), lastSucceeded() and the
    // destructor never wait on the kernel.
    const std::vector<std::uint8_t> report = state->report;
    lock.unlock();
    ssize_t written = -1;
    do {
      written = state->system->write(state->fd, report.data(), report.size());
    } while (written < 0 && errno == EINTR);
    lock.lock();
    // A short write counts as failure: 10 of 64 bytes gives false.
    state->lastOk = written == static_cast<ssize_t>(report.size());
    state->pending = false;
    // Signalled after pending is cleared under the lock, so a caller woken by doneFd() sees idle()
    // and the new result.
    state->done.signal();
    if (state->stop) return;
  }
}

}  // namespace r931::hid
