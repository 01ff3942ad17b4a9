#pragma once
// Small INI files of the window ("settings.ini" for the language, "main.ini" for the skin).
//
//   openSettingsFile(path, &keptAside)   a QSettings on the INI file. A file that is not a
//                                        readable INI text (binary bytes, invalid UTF-8, lines
//                                        that are neither "[section]", "key=value" nor
//                                        comments) is renamed to "<name>.corrupt-<time>" first,
//                                        so the defaults are used and the old bytes are kept;
//                                        *keptAside then holds the new name.
//   isReadableIniText(bytes)             the check above

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <memory>

namespace zr::shell {

bool isReadableIniText(const QByteArray& bytes);
std::unique_ptr<QSettings> openSettingsFile(const QString& path, QString* keptAside = nullptr);

}  // namespace zr::shell
