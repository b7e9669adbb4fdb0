#pragma once

// The session's guards, shared by the files its operations are kept in.

#include "session/Session.h"

namespace r931 {

// Marks an operation as running for as long as it lasts, so that an
// observer asking for another one is refused.
class Session::Running {
 public:
  explicit Running(Session& session) : session_(session) {
    session_.running_ = true;
    session_.steps_ = {};
  }
  ~Running() { session_.running_ = false; }
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;

 private:
  Session& session_;
};

// While the observer shows a change: edits raised meanwhile are none.
class Session::Showing {
 public:
  explicit Showing(Session& session) : session_(session), was_(session.showing_) {
    session_.showing_ = true;
  }
  ~Showing() { session_.showing_ = was_; }
  Showing(const Showing&) = delete;
  Showing& operator=(const Showing&) = delete;

 private:
  Session& session_;
  bool was_;
};

}  // namespace r931
