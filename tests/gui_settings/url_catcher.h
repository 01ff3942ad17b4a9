#pragma once
// Stands in for the browser: takes the https pages the window asks the desktop to open.

#include <QDesktopServices>
#include <QObject>
#include <QUrl>
#include <vector>

namespace zr::testing {

class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  UrlCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open"); }
  ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }
  std::vector<QUrl> opened;

 public slots:
  void open(const QUrl& url) { opened.push_back(url); }
};

}  // namespace zr::testing
