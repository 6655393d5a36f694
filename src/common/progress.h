// Progress of long loops, as a percentage 0..100. The desktop program moves its
// gauge and processes pending window events; the CLI draws a bar on a terminal.
#pragma once

#include <functional>

namespace kestrel {

using ProgressCallback = std::function<void(int percent)>;

// Calls the callback only when the percentage changes, so a loop over millions
// of blocks does not pay for millions of window updates.
class ProgressReporter {
 public:
  explicit ProgressReporter(ProgressCallback callback) : callback_(std::move(callback)) {}

  // Reports round(done * 100 / total); total <= 0 reports 100.
  void update(long long done, long long total) {
    int percent = 100;
    if (total > 0) percent = static_cast<int>((done * 200 + total) / (2 * total));
    if (percent == last_ || !callback_) return;
    last_ = percent;
    callback_(percent);
  }

 private:
  ProgressCallback callback_;
  int last_ = -1;
};

}  // namespace kestrel
