// zr-keyboard: the window program. Parses the command line, puts the session together and
// runs the event loop; the window appears once the first device scan is done.

#include <QApplication>
#include <cstdio>

#include "app/app_options.h"
#include "app/app_session.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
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

  zr::app::SessionOptions sessionOptions;
  sessionOptions.runtime.simulate = options->demo;
  sessionOptions.demo = options->demo.has_value();
  sessionOptions.startHidden = options->startHidden;
  zr::app::AppSession session(std::move(sessionOptions));
  session.start();
  const int code = QApplication::exec();
  session.stop();
  return code;
}
