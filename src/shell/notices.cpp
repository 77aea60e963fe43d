// Reading and writing the player's files, and what the player is told when one cannot be read
// or saved: a line on the screens that follow, and the details on the error output.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "shell/shell.h"

namespace {

// Counted from the first frame that draws the notice, not from when it was posted.
constexpr uint32_t kNoticeMs = 5000;
constexpr size_t kMaxNotices = 3;  // the newest, when more fail at once
constexpr int kNoticeSize = 22;
constexpr int kLineHeight = 26;

Text Capitals(std::string text) {
  for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

// True only the first time a key is seen in this run; every key is kept, so each problem is
// reported once.
bool FirstTimeSaid(const std::string& key) {
  std::vector<std::string>& said = Shell.ProblemsSaid;
  if (std::find(said.begin(), said.end(), key) != said.end()) return false;
  said.push_back(key);
  return true;
}

void PostNotice(const Text& text) {
  std::vector<ShellData::Notice>& notices = Shell.Notices;
  // Drops the oldest, so at most kMaxNotices remain.
  if (notices.size() == kMaxNotices) notices.erase(notices.begin());
  notices.push_back(ShellData::Notice{text});
}

void DrawNotices() {
  std::vector<ShellData::Notice>& notices = Shell.Notices;
  if (notices.empty()) return;
  const uint32_t now = plat::Millisecs();
  for (ShellData::Notice& n : notices) {
    // The start time is stamped on the first draw, so time spent before any screen draws notices
    // does not count.
    if (!n.shown) n = ShellData::Notice{n.text, true, now};
  }
  notices.erase(std::remove_if(notices.begin(), notices.end(),
                               [now](const ShellData::Notice& n) {
                                 // Unsigned subtraction keeps the age right across a wrap of the
                                 // clock: since 4294967000 and now 200 give 496.
                                 return uint32_t(now - n.since) > kNoticeMs;
                               }),
                notices.end());
  if (notices.empty()) return;

  // Over a darkened band at the top, so the line reads on any screen.
  const float alpha = plat::GetAlpha();
  // The caller's alpha, blend and viewport are restored at the end, so the screen's own drawing
  // carries on unchanged.
  const plat::BlendMode blend = plat::GetBlend();
  int vx, vy, vw, vh;
  plat::GetViewport(&vx, &vy, &vw, &vh);
  plat::SetViewport(0, 0, plat::kFrameWidth, plat::kFrameHeight);
  plat::SetBlend(plat::kBlendAlpha);
  plat::SetAlpha(0.6f);
  plat::SetColor(0, 0, 0);
  // 26 pixels a line plus 6, so two notices give a band 58 pixels high, with 3 above the first
  // line.
  plat::DrawRect(0, 0, plat::kFrameWidth, float(kLineHeight * notices.size() + 6));
  plat::SetAlpha(1);
  int y = 3;
  for (const ShellData::Notice& n : notices) {
    GameShell().DrawTextScaled("c", plat::kFrameWidth / 2, y, n.text, kNoticeSize, 220, 200, 100, 0,
                               0, 0, 1);
    y += kLineHeight;
  }
  plat::SetBlend(blend);
  plat::SetAlpha(alpha);
  plat::SetViewport(vx, vy, vw, vh);
}

namespace {

void ReportWriteFailure(const std::string& path, int error, const Text& what) {
  std::fprintf(stderr, "quorvane: %s\n", plat::DescribeWriteFailure(path, error).c_str());
  PostNotice(what + " COULD NOT BE SAVED: " + Capitals(plat::WriteFailureReason(path, error)));
}

void ReportUnreadable(const std::string& path, int error, const Text& what, const char* instead) {
  std::string problem, reason;
  // These two errors get the platform's own wording, and the reason reads as "it" followed by that
  // wording.
  if (error == EISDIR || error == EINVAL) {
    problem = plat::DescribeOpenFailure(error);
    reason = "it " + problem;
  } else {
    // An error of 0 is reported as EIO, so strerror always has a real cause to describe.
    reason = std::strerror(error ? error : EIO);
    problem = "cannot be read (" + reason + ")";
  }
  // The key holds the problem, so the same file failing in a different way is reported again.
  if (!FirstTimeSaid(path + ": " + problem)) return;
  std::fprintf(stderr, "quorvane: %s %s; it is kept as it is, and %s\n", path.c_str(),
               problem.c_str(), instead);
  PostNotice(what + " CANNOT BE READ: " + Capitals(reason));
}

}  // namespace

bool ReadPlayerFile(const std::string& path, const std::function<void(plat::Stream&)>& read,
                    const Text& what, const char* missing, const char* unreadable) {
  plat::StreamPtr in = plat::OpenRead(path);
  // A missing file is only noted on the error output, with no notice; errno is read straight after
  // the open.
  if (!in && errno == ENOENT) {
    std::fprintf(stderr, "quorvane: %s not found; %s\n", path.c_str(), missing);
    return false;
  }
  int error = in ? 0 : errno;
  if (in) {
    read(*in);
    in->Close();
    // Taken after Close, so a failure during the read also counts.
    error = in->Error();
    if (!error) return true;
  }
  ReportUnreadable(path, error, what, unreadable);
  return false;
}

bool WritePlayerFile(const std::string& path, const std::function<void(plat::Stream&)>& write,
                     const Text& what) {
  plat::StreamPtr out = plat::OpenWrite(path);
  int error = out ? 0 : errno;
  if (out) {
    write(*out);
    // A true Close means the whole write succeeded; otherwise the stream's error is reported.
    if (out->Close()) return true;
    error = out->Error();
  }
  ReportWriteFailure(path, error, what);
  return false;
}
