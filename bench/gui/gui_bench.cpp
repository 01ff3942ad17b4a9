// What the window costs, on the four demo devices (simulated, through the real transport):
//   - start:   from the process's start (as the kernel recorded it) to the window shown with
//              all four devices in the selector;
//   - RSS:     resident memory one second after that;
//   - CPU:     process CPU time (every thread) as a share of one core over SECONDS, with every
//              device breathing, once with the window shown on the keyboard's lighting tab
//              (the drawing previews the effect) and once hidden in the tray;
//   - the keyboard drawing alone: GUI-thread CPU per repaint of the plate's inside (what a
//              preview frame repaints), rendered off screen at the screen's pixel ratio
//              (QT_SCALE_FACTOR=2 for 2x) while every key's colour changes from one repaint to
//              the next (as a breathing effect does), over 300 repaints;
//   - wake-ups per second of the whole process (every thread's context switches) while the
//              window is hidden in the tray and every device shows static lighting, over
//              SECONDS (default 5).
//   QT_QPA_PLATFORM=offscreen build/dev/bench/gui/zr_gui_bench [SECONDS]

#include <unistd.h>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTimerEvent>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "app/app_session.h"
#include "app/app_theme.h"
#include "app/device_option_ui.h"
#include "app/device_page.h"
#include "app/main_window.h"
#include "controls/keyboard_picture.h"
#include "core/devices/lighting_driver.h"
#include "core/lighting/sync_lighting.h"
#include "core/profiles/records.h"
#include "pages/lighting_preview.h"
#include "pages/lighting_section.h"
#include "shell/language.h"

namespace {

double bootSeconds() {
  timespec t{};
  clock_gettime(CLOCK_BOOTTIME, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The process's start time in seconds since boot (field 22 of /proc/self/stat, in clock ticks).
double processStartSeconds() {
  std::ifstream stat("/proc/self/stat");
  std::string text;
  std::getline(stat, text);
  std::istringstream rest(text.substr(text.rfind(')') + 2));
  std::string field;
  for (int i = 3; i <= 22; ++i) {
    rest >> field;
  }
  return std::stod(field) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

long statusValue(const std::string& path, const std::string& key) {
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(key, 0) == 0) {
      return std::stol(line.substr(key.size()));
    }
  }
  return 0;
}

// The name a thread gave itself, with the device number of the simulator's threads dropped so
// that all of them count as one source ("zr-sim-hidraw3" -> "zr-sim-hidraw*").
std::string threadName(const std::string& dir, bool first) {
  if (first) {
    return "GUI thread";
  }
  std::ifstream in(dir + "/comm");
  std::string name;
  std::getline(in, name);
  const std::size_t digits = name.find_last_not_of("0123456789");
  if (name.rfind("zr-sim-", 0) == 0 && digits != std::string::npos && digits + 1 < name.size()) {
    name = name.substr(0, digits + 1) + "*";
  }
  return name.empty() ? "unnamed" : name;
}

// Per thread name: context switches so far.
std::map<std::string, long> switchesByThread() {
  std::map<std::string, long> result;
  for (const QString& task :
       QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    const std::string dir = "/proc/self/task/" + task.toStdString();
    const std::string name = threadName(dir, task.toLongLong() == getpid());
    result[name] += statusValue(dir + "/status", "voluntary_ctxt_switches:") +
                    statusValue(dir + "/status", "nonvoluntary_ctxt_switches:");
  }
  return result;
}

// Per thread name: nanoseconds on a CPU so far (the first field of each thread's schedstat).
std::map<std::string, double> cpuByThread() {
  std::map<std::string, double> result;
  for (const QString& task :
       QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    const std::string dir = "/proc/self/task/" + task.toStdString();
    std::ifstream in(dir + "/schedstat");
    double ns = 0;
    in >> ns;
    result[threadName(dir, task.toLongLong() == getpid())] += ns;
  }
  return result;
}

void printCpuByThread(const std::map<std::string, double>& before,
                      const std::map<std::string, double>& after, double seconds) {
  std::printf("  CPU by thread (%% of one core):\n");
  for (const auto& [name, ns] : after) {
    const auto it = before.find(name);
    const double share = (ns - (it != before.end() ? it->second : 0)) / (seconds * 1e7);
    if (share >= 0.01) {
      std::printf("    %-16s %.2f\n", name.c_str(), share);
    }
  }
}

long contextSwitches() {
  long total = 0;
  for (const QString& task :
       QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    const std::string status = "/proc/self/task/" + task.toStdString() + "/status";
    total += statusValue(status, "voluntary_ctxt_switches:") +
             statusValue(status, "nonvoluntary_ctxt_switches:");
  }
  return total;
}

// CPU seconds the process used so far (user + system, every thread).
double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The share of one core the process uses while the event loop runs for seconds.
double cpuShare(double seconds) {
  const double cpu0 = cpuSeconds();
  const double t0 = bootSeconds();
  QEventLoop loop;
  QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
  loop.exec();
  return (cpuSeconds() - cpu0) / (bootSeconds() - t0) * 100.0;
}

double threadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Milliseconds of this thread's CPU per repaint of what a preview frame repaints (the plate's
// opaque inside, a child of the picture) at the picture's own pixel ratio, every key's colour a
// step brighter or darker than in the repaint before, as the preview gives them (full alpha, the
// brightness in the colour).
double msPerRepaint(zr::controls::KeyboardPicture& picture) {
  constexpr int kRepaints = 300;
  QWidget* inside = picture.findChild<QWidget*>(QStringLiteral("device_key_light_plate"));
  QWidget& target = inside != nullptr ? *inside : static_cast<QWidget&>(picture);
  const qreal dpr = picture.devicePixelRatioF();
  QImage image(target.size() * dpr, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(dpr);
  const auto frame = [&](int i) {
    const int level = 40 + (i * 7) % 200;
    picture.setAllColours(
        QList<QColor>(zr::controls::KeyboardLayout::kPositions,
                      QColor(255 * level / 255, 64 * level / 255, 32 * level / 255)));
    target.render(&image);
  };
  frame(0);  // layers built for this ratio before the clock starts
  const double t0 = threadCpuSeconds();
  for (int i = 1; i <= kRepaints; ++i) {
    frame(i);
  }
  return (threadCpuSeconds() - t0) * 1000.0 / kRepaints;
}

// ZR_BENCH_EVENTS=1: which events the GUI thread handles while the preview is shown, by type
// and receiver class (each posted event or timer is a reason for the thread to wake).
class EventCounter : public QObject {
 public:
  bool eventFilter(QObject* receiver, QEvent* event) override {
    if (counting_) {
      const char* cls = receiver != nullptr ? receiver->metaObject()->className() : "-";
      std::string key = std::to_string(static_cast<int>(event->type())) + " " + cls;
      if (event->type() == QEvent::Timer) {
        key += " #" + std::to_string(static_cast<QTimerEvent*>(event)->timerId());
      }
      ++counts_[key];
    }
    return false;
  }
  void setCounting(bool on) { counting_ = on; }
  void print(double seconds) const {
    std::printf("  GUI thread events /s (type receiver):\n");
    for (const auto& [key, count] : counts_) {
      if (count / seconds >= 0.5) {
        std::printf("    %6.1f  %s\n", count / seconds, key.c_str());
      }
    }
  }

 private:
  bool counting_ = false;
  std::map<std::string, long> counts_;
};

long guiThreadSwitches() {
  const std::string status = "/proc/self/task/" + std::to_string(getpid()) + "/status";
  return statusValue(status, "voluntary_ctxt_switches:") +
         statusValue(status, "nonvoluntary_ctxt_switches:");
}

void pump(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(2);
  }
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
  QTemporaryDir data;
  qputenv("XDG_DATA_HOME", data.path().toUtf8());
  zr::app::applyLook(app);

  // The texts the user would see, as the program's own start applies them.
  zr::shell::Language language;
  language.apply(language.storedIndex());
  zr::app::SessionOptions options;
  options.language = &language;
  std::string problem;
  options.runtime.simulate = zr::sim::parseSimSpec(zr::sim::kDefaultSimSpec, problem);
  options.demo = true;
  options.busServices = false;
  zr::app::AppSession session(std::move(options));
  zr::app::MainWindow& window = session.window();
  session.start();
  while (!(window.isVisible() && window.selector().shownCount() == 4)) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::usleep(500);
  }
  const double startMs = (bootSeconds() - processStartSeconds()) * 1000.0;

  pump(1000);
  const long rssKb = statusValue("/proc/self/status", "VmRSS:");

  // One common effect on every device (each kind's own mode number for it).
  zr::devices::LightingDriver* driver = &session.runtime().lighting();
  const auto setEffect = [&](zr::lighting::SyncEffect effect) {
    for (zr::devices::CTarvixUSBDevice* model : window.models()) {
      model->run([driver, effect](zr::devices::CTarvixUSBDevice& m) {
        auto record = zr::profiles::LightInfoRecord::fromWords(m.lightingRecord());
        const std::optional<zr::DeviceKind> kind = m.kind();
        const auto mode =
            kind ? zr::lighting::syncRecordFor(*kind, record.toBytes(), effect) : std::nullopt;
        if (!mode) {
          return;
        }
        record.mode = (*mode)[0];
        const auto w = record.toWords();
        m.setLightingRecord(w[0], w[1], w[2], w[3]);
        m.applyLighting();
        driver->lightingChanged(m);
      });
    }
  };

  // Breathing everywhere, the window shown on the keyboard's lighting tab, then hidden.
  setEffect(zr::lighting::SyncEffect::Breathing);
  for (zr::devices::CTarvixUSBDevice* model : window.models()) {
    if (model->kind() == zr::DeviceKind::Keyboard) {
      window.entryFor(model)->selectButton()->click();
      window.pageFor(model)->selectSection(QStringLiteral("brimo_light"));
    }
  }
  pump(1500);
  zr::pages::LightingPreview* keyboardPreview = nullptr;
  for (zr::devices::CTarvixUSBDevice* model : window.models()) {
    if (model->kind() == zr::DeviceKind::Keyboard) {
      auto* section = window.pageFor(model)->findChild<zr::pages::LightingSection*>();
      keyboardPreview = section != nullptr ? section->preview() : nullptr;
    }
  }
  const quint64 framesBefore = keyboardPreview != nullptr ? keyboardPreview->framesShown() : 0;
  const quint64 readsBefore = keyboardPreview != nullptr ? keyboardPreview->reads() : 0;
  EventCounter events;
  const bool countEvents = qEnvironmentVariableIsSet("ZR_BENCH_EVENTS");
  if (countEvents) {
    app.installEventFilter(&events);
    events.setCounting(true);
  }
  const long guiBefore = guiThreadSwitches();
  const auto shownCpuBefore = cpuByThread();
  const double cpuShown = cpuShare(seconds);
  const auto shownCpuAfter = cpuByThread();
  const double guiWakeups = static_cast<double>(guiThreadSwitches() - guiBefore) / seconds;
  events.setCounting(false);
  const double previewReads =
      keyboardPreview != nullptr
          ? static_cast<double>(keyboardPreview->reads() - readsBefore) / seconds
          : 0;
  const double previewRate =
      keyboardPreview != nullptr
          ? static_cast<double>(keyboardPreview->framesShown() - framesBefore) / seconds
          : 0;
  window.hideToTray();
  pump(1500);
  const auto hiddenCpuBefore = cpuByThread();
  const double cpuHidden = cpuShare(seconds);
  const auto hiddenCpuAfter = cpuByThread();

  // The drawing alone, while hidden (no preview of its own repaints it meanwhile).
  double repaintMs = 0;
  double generalMs = 0;
  qreal ratio = 0;
  for (zr::devices::CTarvixUSBDevice* model : window.models()) {
    if (model->kind() == zr::DeviceKind::Keyboard) {
      if (auto* picture = window.pageFor(model)->findChild<zr::controls::KeyboardPicture*>()) {
        repaintMs = msPerRepaint(*picture);
        picture->setComposedLight(false);  // every key painted the general way, for comparison
        generalMs = msPerRepaint(*picture);
        picture->setComposedLight(true);
        ratio = picture->devicePixelRatioF();
      }
    }
  }

  // Static lighting everywhere, hidden in the tray.
  setEffect(zr::lighting::SyncEffect::Static);
  pump(1500);
  const auto statsBefore = driver->scheduler().stats();
  const long before = contextSwitches();
  const auto beforeByThread = switchesByThread();
  const double t0 = bootSeconds();
  // The event loop idles as it does in the tray: wait on events only.
  QEventLoop idle;
  QTimer::singleShot(static_cast<int>(seconds * 1000), &idle, &QEventLoop::quit);
  idle.exec();
  const double elapsed = bootSeconds() - t0;
  const double wakeups = static_cast<double>(contextSwitches() - before) / elapsed;
  const auto afterByThread = switchesByThread();
  const auto statsAfter = driver->scheduler().stats();

  std::printf("start to window with 4 demo devices: %.0f ms (goal <= 400)\n", startMs);
  std::printf("resident memory after start:          %.1f MB (goal <= 60)\n", rssKb / 1024.0);
  std::printf("CPU, breathing, keyboard lighting tab: %.2f %% of one core (goal <= 1)\n", cpuShown);
  std::printf("  keyboard drawing repainted:         %.1f frames /s\n", previewRate);
  std::printf("  preview's scheduler reads:          %.1f /s\n", previewReads);
  std::printf("  GUI thread wake-ups:                %.1f /s\n", guiWakeups);
  printCpuByThread(shownCpuBefore, shownCpuAfter, seconds);
  if (countEvents) {
    events.print(seconds);
  }
  std::printf("CPU, breathing, window hidden:        %.2f %% of one core\n", cpuHidden);
  printCpuByThread(hiddenCpuBefore, hiddenCpuAfter, seconds);
  std::printf(
      "keyboard drawing alone, per repaint:  %.3f ms at %gx (%.3f ms painted the general way)\n",
      repaintMs, ratio, generalMs);
  std::printf("wake-ups hidden, static lighting:     %.1f /s (goal <= 10, the device scan's own)\n",
              wakeups);
  // The simulator's threads stand in for the devices; on real hardware the kernel serves them.
  double simulatorRate = 0;
  std::printf("  lighting scheduler: %.1f wake-ups, %.1f passes, %.1f frames /s\n",
              static_cast<double>(statsAfter.wakeups - statsBefore.wakeups) / elapsed,
              static_cast<double>(statsAfter.passes - statsBefore.passes) / elapsed,
              static_cast<double>(statsAfter.frames - statsBefore.frames) / elapsed);
  for (zr::devices::CTarvixUSBDevice* model : window.models()) {
    zr::lighting::LightingScheduler::LedPreview preview;
    const auto id = driver->idOf(*model);
    if (id != 0 && driver->scheduler().previewOf(id, preview)) {
      std::printf("    %-10s %s\n", qPrintable(zr::app::deviceName(*model->kind(), 0)),
                  preview.moving ? "moving" : "still");
    }
  }
  std::printf("  by thread (/s):\n");
  for (const auto& [name, count] : afterByThread) {
    const auto it = beforeByThread.find(name);
    const double rate =
        static_cast<double>(count - (it != beforeByThread.end() ? it->second : 0)) / elapsed;
    if (name.rfind("zr-sim-", 0) == 0) {
      simulatorRate += rate;
    }
    if (rate >= 0.5) {
      std::printf("    %-16s %.1f\n", name.c_str(), rate);
    }
  }
  std::printf("  without the simulator's threads:    %.1f /s\n", wakeups - simulatorRate);
  session.stop();
  return 0;
}
