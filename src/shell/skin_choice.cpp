#include "shell/skin_choice.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include "core/profiles/data_folders.h"
#include "core/profiles/json_file.h"
#include "core/util/file_read.h"
#include "core/util/runtime_folder.h"
#include "shell/settings_file.h"
#include "shell/shell_palette.h"

// The skin images are compiled into this static library; their resource must be registered
// from outside any namespace.
static void registerShellResources() {
  Q_INIT_RESOURCE(shell);
}

namespace zr::shell {

namespace {

constexpr const char* kGroup = "SKINIMAGE";
constexpr int kFlagDefault = 0;
constexpr int kFlagImage = 1;
constexpr int kFlagColour = 2;

// `over` laid on `base` with the given opacity, in whole 8-bit steps so that the colour
// survives being recorded as #rrggbb.
QColor tint(const QColor& over, const QColor& base, double amount) {
  const auto mix = [amount](int top, int bottom) {
    return qRound(bottom + (top - bottom) * amount);
  };
  return QColor(mix(over.red(), base.red()), mix(over.green(), base.green()),
                mix(over.blue(), base.blue()));
}

bool isBuiltIn(const QString& name) {
  return builtInSkinImages().contains(name);
}

// The bytes of a user's image file when they are a regular file within the size limits that
// decodes as an image of at most kMaxSkinImagePixels; nullopt with the reason otherwise.
std::optional<std::string> readCheckedImage(const QString& name, QString* why) {
  const auto refuse = [why](const QString& reason) -> std::optional<std::string> {
    if (why != nullptr) {
      *why = reason;
    }
    return std::nullopt;
  };
  util::FileRead read = util::readRegularFile(QFile::encodeName(name).toStdString(),
                                              static_cast<std::uintmax_t>(kMaxSkinImageBytes));
  if (!read.ok()) {
    return refuse(QString::fromStdString(read.error));
  }
  QByteArray bytes =
      QByteArray::fromRawData(read.bytes.data(), static_cast<qsizetype>(read.bytes.size()));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  const QSize size = reader.size();
  if (!reader.canRead() || !size.isValid()) {
    return refuse(QStringLiteral("not an image"));
  }
  if (static_cast<qint64>(size.width()) * size.height() > kMaxSkinImagePixels) {
    return refuse(QStringLiteral("image too large"));
  }
  return std::move(read.bytes);
}

// The style sheet names its image by path and the toolkit opens that path itself, on the GUI
// thread and without our limits. A user's file could be swapped between our check and that
// load (for a FIFO that blocks the window, or an image of gigapixels), so the sheet names a
// copy of the checked bytes in this user's private run-time folder instead. One copy serves:
// the window shows one background at a time. Empty when the file is refused or no private
// folder can hold the copy.
QString stagedUserImage(const QString& name) {
  const std::optional<std::string> bytes = readCheckedImage(name, nullptr);
  if (!bytes) {
    return {};
  }
  const std::optional<std::filesystem::path> runtime = util::privateRuntimeFolder();
  if (!runtime) {
    return {};
  }
  const std::filesystem::path folder = *runtime / "zr-keyboard";
  if (!util::ensurePrivateFolder(folder)) {
    return {};
  }
  // The suffix is kept: the toolkit picks the image format by a file's suffix first.
  const QString suffix = QFileInfo(name).suffix().toLower();
  std::string file = "skin-image";
  if (!suffix.isEmpty() && suffix.size() <= 8 &&
      std::all_of(suffix.begin(), suffix.end(), [](QChar c) { return c.isLetterOrNumber(); })) {
    file += "." + suffix.toStdString();
  }
  const std::filesystem::path copy = folder / file;
  if (!profiles::writeFileAtomically(copy, *bytes)) {
    return {};
  }
  return QString::fromStdString(copy.string());
}

}  // namespace

QStringList builtInSkinImages() {
  static const bool registered = (registerShellResources(), true);
  (void)registered;
  return {QStringLiteral("skins/ember.svg"), QStringLiteral("skins/tide.svg"),
          QStringLiteral("skins/grid.svg"), QStringLiteral("skins/aurora.svg")};
}

std::vector<QColor> skinColours() {
  using namespace colours;
  return {window,
          panel,
          raised,
          border,
          tint(accent, window, 0.16),
          tint(focus, window, 0.16),
          tint(success, window, 0.14),
          tint(warning, window, 0.12)};
}

QString skinImageFile(const QString& name) {
  if (isBuiltIn(name)) {
    return QStringLiteral(":/zr/shell/") + name;
  }
  return name;
}

QString skinStyleSheet(const SkinChoice& choice) {
  if (choice.isColour) {
    if (!choice.colour.isValid()) {
      return {};
    }
    return QStringLiteral("QWidget#root { background-color: %1; border-image: none; }")
        .arg(choice.colour.name());
  }
  if (choice.isDefault() || choice.image.isEmpty()) {
    return {};
  }
  const QString file =
      isBuiltIn(choice.image) ? skinImageFile(choice.image) : stagedUserImage(choice.image);
  if (file.isEmpty()) {
    return {};
  }
  // Characters that would end or escape the quoted url: such a path is not used.
  for (QChar c : file) {
    if (c == QLatin1Char('"') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control) {
      return {};
    }
  }
  return QStringLiteral("QWidget#root { border-image: url(\"%1\") 0 0 0 0 stretch stretch; }")
      .arg(file);
}

bool isUsableSkinImage(const QString& name, QString* why) {
  if (isBuiltIn(name) || name == QLatin1String(kDefaultSkinImage)) {
    return true;
  }
  return readCheckedImage(name, why).has_value();
}

QString SkinRecord::defaultPath() {
  return QDir(QString::fromStdString(profiles::userDataRoot().string()))
      .filePath(QStringLiteral("main.ini"));
}

bool SkinRecord::write(const SkinChoice& choice) const {
  IniFile settings(path_);
  const QString group = QLatin1String(kGroup) + QLatin1Char('/');
  if (choice.isColour) {
    settings.setValue(group + QStringLiteral("FLAGS"), kFlagColour);
    settings.setValue(group + QStringLiteral("COLOR"), choice.colour.name());
    settings.remove(group + QStringLiteral("IMAGE"));
  } else {
    settings.setValue(group + QStringLiteral("FLAGS"),
                      choice.isDefault() ? kFlagDefault : kFlagImage);
    settings.setValue(group + QStringLiteral("IMAGE"), choice.image);
    settings.remove(group + QStringLiteral("COLOR"));
  }
  return settings.save();
}

std::optional<SkinChoice> SkinRecord::read() const {
  const IniFile settings(path_);
  if (settings.readState() != IniFile::ReadState::Read) {
    return std::nullopt;
  }
  const QString group = QLatin1String(kGroup) + QLatin1Char('/');
  bool ok = false;
  const int flags = settings.value(group + QStringLiteral("FLAGS")).toInt(&ok);
  if (!ok) {
    return std::nullopt;
  }
  switch (flags) {
    case kFlagDefault:
      return SkinChoice::defaultSkin();
    case kFlagImage: {
      const QString image = settings.value(group + QStringLiteral("IMAGE"));
      // A user's image that has gone since is not worth a broken background.
      if (image.isEmpty() || !isUsableSkinImage(image)) {
        return std::nullopt;
      }
      return SkinChoice::ofImage(image);
    }
    case kFlagColour: {
      const QColor colour(settings.value(group + QStringLiteral("COLOR")));
      if (!colour.isValid()) {
        return std::nullopt;
      }
      return SkinChoice::ofColour(colour);
    }
    default:
      return std::nullopt;
  }
}

}  // namespace zr::shell
