#include "shell/skin_choice.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include "core/profiles/data_folders.h"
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
  const QString file = skinImageFile(choice.image);
  // Characters that would end or escape the quoted url: such a path is not used.
  for (QChar c : file) {
    if (c == QLatin1Char('"') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control) {
      return {};
    }
  }
  return QStringLiteral("QWidget#root { border-image: url(\"%1\") 0 0 0 0 stretch stretch; }")
      .arg(file);
}

QString SkinRecord::defaultPath() {
  return QDir(QString::fromStdString(profiles::userDataRoot().string()))
      .filePath(QStringLiteral("main.ini"));
}

bool SkinRecord::write(const SkinChoice& choice) const {
  QDir().mkpath(QFileInfo(path_).absolutePath());
  auto settings = openSettingsFile(path_);
  settings->beginGroup(QLatin1String(kGroup));
  if (choice.isColour) {
    settings->setValue(QStringLiteral("FLAGS"), kFlagColour);
    settings->setValue(QStringLiteral("COLOR"), choice.colour.name());
    settings->remove(QStringLiteral("IMAGE"));
  } else {
    settings->setValue(QStringLiteral("FLAGS"), choice.isDefault() ? kFlagDefault : kFlagImage);
    settings->setValue(QStringLiteral("IMAGE"), choice.image);
    settings->remove(QStringLiteral("COLOR"));
  }
  settings->endGroup();
  settings->sync();
  return settings->status() == QSettings::NoError;
}

std::optional<SkinChoice> SkinRecord::read() const {
  if (!QFileInfo::exists(path_)) {
    return std::nullopt;
  }
  auto settings = openSettingsFile(path_);
  settings->beginGroup(QLatin1String(kGroup));
  bool ok = false;
  const int flags = settings->value(QStringLiteral("FLAGS")).toInt(&ok);
  if (!ok) {
    return std::nullopt;
  }
  switch (flags) {
    case kFlagDefault:
      return SkinChoice::defaultSkin();
    case kFlagImage: {
      const QString image = settings->value(QStringLiteral("IMAGE")).toString();
      // A user's image that has gone since is not worth a broken background.
      if (image.isEmpty() || (!isBuiltIn(image) && image != QLatin1String(kDefaultSkinImage) &&
                              !QFileInfo::exists(image))) {
        return std::nullopt;
      }
      return SkinChoice::ofImage(image);
    }
    case kFlagColour: {
      const QColor colour(settings->value(QStringLiteral("COLOR")).toString());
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
