#pragma once
// A background for the main window, as the skin frame offers it and "main.ini" records it.
//
//   SkinChoice                    colour or image name; the image "common/background.png" is
//                                 the dark theme's own background (the reset)
//   builtInSkinImages()           the image names the frame offers ("skins/<name>.svg", drawn
//                                 by the project and compiled into the program)
//   skinColours()                 the colour swatches: the theme's dark tones and tints of its
//                                 accents over the window colour
//   skinImageFile(name)           the file an image name stands for (a resource for the
//                                 built-in names, the path itself for a user's image)
//   skinStyleSheet(choice)        the style sheet laid over the dark theme: it paints the
//                                 widget named "root" (which needs Qt::WA_StyledBackground);
//                                 empty for the default, and for names that cannot be quoted
//                                 safely in a style sheet. A user's image is named through a
//                                 copy of its checked bytes in the private run-time folder
//                                 (empty when the file is refused or no copy can be made)
//
// SkinRecord reads and writes "main.ini" in the user data folder: section "SKINIMAGE", "FLAGS"
// 0 (default) or 1 (image, "IMAGE" the name); a colour is kept as "FLAGS" 2 with "COLOR"
// #rrggbb so that it too survives a restart. A corrupt file is kept aside and reads as nothing;
// a recorded image that is no longer usable (isUsableSkinImage) reads as nothing too.

#include <QColor>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace zr::shell {

inline constexpr const char* kDefaultSkinImage = "common/background.png";

struct SkinChoice {
  bool isColour = false;
  QColor colour;
  QString image;

  static SkinChoice defaultSkin() {
    return {false, QColor(), QString::fromLatin1(kDefaultSkinImage)};
  }
  static SkinChoice ofImage(const QString& name) { return {false, QColor(), name}; }
  static SkinChoice ofColour(const QColor& c) { return {true, c, QString()}; }
  bool isDefault() const { return !isColour && image == QLatin1String(kDefaultSkinImage); }
  bool operator==(const SkinChoice& other) const {
    return isColour == other.isColour && (isColour ? colour == other.colour : image == other.image);
  }
};

QStringList builtInSkinImages();
std::vector<QColor> skinColours();
QString skinImageFile(const QString& name);
QString skinStyleSheet(const SkinChoice& choice);

// A user's image is only used when it is a regular file of at most kMaxSkinImageBytes that
// decodes as an image of at most kMaxSkinImagePixels; read non-blocking, so a pipe or a device
// named as the image never holds or floods the window. Built-in names are always usable.
inline constexpr qint64 kMaxSkinImageBytes = 16 * 1024 * 1024;
inline constexpr qint64 kMaxSkinImagePixels = 8192LL * 8192LL;
bool isUsableSkinImage(const QString& name, QString* why = nullptr);

class SkinRecord {
 public:
  // "main.ini" in the user data folder ($XDG_DATA_HOME/ZR Keyboard).
  static QString defaultPath();
  explicit SkinRecord(QString path = defaultPath()) : path_(std::move(path)) {}

  bool write(const SkinChoice& choice) const;
  // The recorded choice; nothing when the file is missing, corrupt or names nothing usable.
  std::optional<SkinChoice> read() const;

  const QString& path() const { return path_; }

 private:
  QString path_;
};

}  // namespace zr::shell

Q_DECLARE_METATYPE(zr::shell::SkinChoice)
