// zr-keyboard: the window program. Parses the command line, puts the session together and
// runs the event loop; the window appears once the first device scan is done.

#include <QApplication>
#include <cstdio>

#include "app/app_options.h"
#include "app/app_session.h"
#include "app/app_theme.h"
#include "app/main_window.h"
#include "shell/language.h"
#include "shell/single_instance.h"
#include "sim/sim_memory_file.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // One copy per user: a second start shows the first copy's window and ends here.
  zr::shell::SingleInstance guard;
  if (!guard.tryBecomePrimary()) {
    return 0;
  }
  QApplication::setApplicationName(QStringLiteral("ZR Keyboard"));
  QApplication::setApplicationVersion(QStringLiteral(ZR_VERSION));
  QApplication::setDesktopFileName(QStringLiteral("zr-keyboard"));
  QApplication::setQuitOnLastWindowClosed(false);

  QString error;
  const auto options = zr::app::parseAppOptions(QApplication::arguments().mid(1), error);
  if (!options) {
    std::fprintf(stderr, "zr-keyboard: %s\n%s", qPrintable(error), qPrintable(zr::app::appUsage()));
    return 2;
  }
  if (options->help) {
    std::fputs(qPrintable(zr::app::appUsage()), stdout);
    return 0;
  }

  zr::app::applyLook(app);
  zr::shell::Language language;
  language.apply(language.storedIndex());

  zr::app::SessionOptions sessionOptions;
  sessionOptions.runtime.simulate = options->demo;
  if (options->demo) {
    sessionOptions.runtime.simulatorMemory = zr::sim::simulatorMemoryFolder();
  }
  sessionOptions.demo = options->demo.has_value();
  sessionOptions.startHidden = options->startHidden;
  sessionOptions.language = &language;
  zr::app::AppSession session(std::move(sessionOptions));
  QObject::connect(&guard, &zr::shell::SingleInstance::activationRequested, &session.window(),
                   &zr::app::MainWindow::showAndRaise);
  session.start();
  const int code = QApplication::exec();
  session.stop();
  return code;
}
