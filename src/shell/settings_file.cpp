#include "shell/settings_file.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include "core/profiles/json_file.h"
#include "core/util/log.h"

namespace zr::shell {

namespace {
// Settings files are a few lines; anything this large is not one of ours.
constexpr qint64 kMaxSettingsBytes = 1 << 20;
}  // namespace

bool isReadableIniText(const QByteArray& bytes) {
  if (bytes.contains('\0')) {
    return false;
  }
  QStringDecoder decoder(QStringDecoder::Utf8);
  const QString text = decoder.decode(bytes);
  if (decoder.hasError()) {
    return false;
  }
  const QStringList lines = text.split(QLatin1Char('\n'));
  for (QString line : lines) {
    line = line.trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#'))) {
      continue;
    }
    if (line.startsWith(QLatin1Char('['))) {
      if (!line.endsWith(QLatin1Char(']')) || line.size() < 3) {
        return false;
      }
      continue;
    }
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals <= 0) {
      return false;
    }
  }
  return true;
}

std::unique_ptr<QSettings> openSettingsFile(const QString& path, QString* keptAside) {
  QFile file(path);
  if (file.exists()) {
    bool readable = file.size() <= kMaxSettingsBytes && file.open(QIODevice::ReadOnly) &&
                    isReadableIniText(file.readAll());
    file.close();
    if (!readable) {
      std::string error;
      if (auto kept = profiles::keepCorruptFile(path.toStdString(), &error)) {
        const QString keptName = QString::fromStdString(kept->string());
        log::warning(("settings file " + path + " could not be read; kept as " + keptName +
                      ", defaults used")
                         .toStdString());
        if (keptAside) {
          *keptAside = keptName;
        }
      } else {
        log::warning("settings file " + path.toStdString() +
                     " could not be read or kept aside: " + error);
      }
    }
  }
  auto settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
  return settings;
}

}  // namespace zr::shell
