// Entry point of the window-manager layout tests: a private X server (Xvfb) on a free display with
// openbox managing it, the tests then run through Qt's xcb platform. Where either cannot start, the tests
// run offscreen and skip, saying why (TAVO3_WM_UNAVAILABLE).
// TAVO3_WM_SCREEN gives the screen and the scale (see main).
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QTemporaryDir>
#include <QThread>
#include <cerrno>
#include <optional>
#include <string>
#include <vector>

namespace {

// A child process started by fork and exec, ended (by its pid) when this goes.
class Child {
 public:
  Child() = default;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() { stop(); }

  // Starts `args` with `env` added to the environment; `keepFd` stays open in the child. False when the
  // fork fails.
  bool start(const std::vector<std::string>& args, const std::vector<std::string>& env, int keepFd = -1) {
    pid_ = ::fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
      for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
      for (int fd = 3; fd < 256; ++fd)
        if (fd != keepFd) ::close(fd);
      std::vector<char*> argv;
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execvp(argv[0], argv.data());
      ::_exit(127);
    }
    return true;
  }
  // False once the child has ended.
  bool running() {
    if (pid_ <= 0) return false;
    if (::waitpid(pid_, nullptr, WNOHANG) == pid_) pid_ = -1;
    return pid_ > 0;
  }
  void stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

// The window manager's mark on the root window (_NET_SUPPORTING_WM_CHECK): set once it manages windows.
bool windowManagerRunning(xcb_connection_t* c, xcb_window_t root) {
  xcb_intern_atom_reply_t* atom =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, 24, "_NET_SUPPORTING_WM_CHECK"), nullptr);
  if (!atom) return false;
  const xcb_atom_t a = atom->atom;
  free(atom);
  if (a == XCB_ATOM_NONE) return false;
  xcb_get_property_reply_t* p =
      xcb_get_property_reply(c, xcb_get_property(c, 0, root, a, XCB_ATOM_WINDOW, 0, 1), nullptr);
  const bool set = p && xcb_get_property_value_length(p) == 4;
  free(p);
  return set;
}

// Xvfb and openbox for the whole run; reason() says why they are not there.
class WindowManagerSession {
 public:
  WindowManagerSession(const std::string& screen, int limitMs) {
    int fds[2];
    if (::pipe(fds) != 0) {
      reason_ = "no pipe for Xvfb's display number";
      return;
    }
    // -displayfd: Xvfb picks a free display itself and writes its number once it accepts connections.
    if (!xvfb_.start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen + "x24",
                      "-nolisten", "tcp", "-noreset"},
                     {}, fds[1])) {
      reason_ = "Xvfb could not be started";
      return;
    }
    ::close(fds[1]);
    std::string number;
    const QDeadlineTimer deadline(limitMs);
    while (!deadline.hasExpired()) {
      pollfd p{fds[0], POLLIN, 0};
      const int ready = ::poll(&p, 1, 100);
      if (ready < 0 && errno != EINTR) break;
      if (ready <= 0) {
        if (!xvfb_.running()) break;
        continue;
      }
      char c;
      if (::read(fds[0], &c, 1) != 1) break;
      if (c == '\n') break;
      number += c;
    }
    ::close(fds[0]);
    if (number.empty()) {
      reason_ = "Xvfb did not start (is the xvfb package installed?)";
      return;
    }
    display_ = ":" + number;
    if (!config_.isValid() ||
        !openbox_.start({"openbox", "--sm-disable"},
                        {"DISPLAY=" + display_, "XDG_CONFIG_HOME=" + config_.path().toStdString()})) {
      reason_ = "openbox could not be started";
      return;
    }
    xcb_connection_t* c = xcb_connect(display_.c_str(), nullptr);
    if (xcb_connection_has_error(c)) {
      xcb_disconnect(c);
      reason_ = "no connection to Xvfb on " + display_;
      return;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    bool managed = false;
    while (!(managed = windowManagerRunning(c, root)) && openbox_.running() && !deadline.hasExpired())
      QThread::msleep(10);
    xcb_disconnect(c);
    if (!managed) reason_ = "openbox did not start (is the openbox package installed?)";
  }
  ~WindowManagerSession() {
    openbox_.stop();
    xvfb_.stop();
  }
  const std::string& reason() const { return reason_; }
  const std::string& display() const { return display_; }

 private:
  QTemporaryDir config_;
  Child xvfb_;
  Child openbox_;
  std::string display_;
  std::string reason_;
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // TAVO3_WM_SCREEN: the screen's size and the windows' scale, as "1366x768@1.5".
  const QList<QByteArray> wanted =
      (qEnvironmentVariableIsEmpty("TAVO3_WM_SCREEN") ? QByteArray("1366x768@1") : qgetenv("TAVO3_WM_SCREEN"))
          .split('@');
  const QByteArray screen = wanted.value(0);
  qputenv("QT_SCALE_FACTOR", wanted.value(1, "1"));
  // Only a hang waits this long.
  constexpr int kStartLimitMs = 600'000;
  // Listing the tests needs no display.
  const bool listing = GTEST_FLAG_GET(list_tests);
  std::optional<WindowManagerSession> wm;
  if (!listing) wm.emplace(screen.toStdString(), kStartLimitMs);
  if (wm && wm->reason().empty()) {
    qputenv("DISPLAY", QByteArray::fromStdString(wm->display()));
    qputenv("QT_QPA_PLATFORM", "xcb");
  } else {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("TAVO3_WM_UNAVAILABLE", QByteArray::fromStdString(wm ? wm->reason() : "only listed"));
  }
  qputenv("TAVO3_NO_OPEN", "1");
  QTemporaryDir home;
  qputenv("TAVO3_HOME", home.path().toUtf8());
  // Qt keeps its own dialogs' state (a file dialog's column widths and folders) in the user's
  // configuration: each process has its own, so neither a desktop session nor another test changes what
  // a test sees.
  QTemporaryDir config;
  qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
  int rc = 0;
  {
    QApplication app(argc, argv);
    rc = RUN_ALL_TESTS();
  }
  return rc;
}
