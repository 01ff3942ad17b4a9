// zr-keyboard: the window program. Parses the command line, puts the session together and
// runs the event loop; the window appears once the first device scan is done.
//
// The command line is answered first: --help, --version and a wrong option need neither a
// display nor the single-instance check, so they work in a terminal without a desktop and
// never bring a running copy to the front.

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
  QStringList arguments;
  for (int i = 1; i < argc; ++i) {
    arguments << QString::fromLocal8Bit(argv[i]);
  }
  QString error;
  const auto options = zr::app::parseAppOptions(arguments, error);
  if (!options) {
    std::fprintf(stderr, "zr-keyboard: %s\n%s", qPrintable(error),
                 qPrintable(zr::app::appUsageHint()));
    return 2;
  }
  if (options->help) {
    std::fputs(qPrintable(zr::app::appUsage()), stdout);
    return 0;
  }
  if (options->version) {
    std::printf("zr-keyboard %s\n", ZR_VERSION);
    return 0;
  }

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
