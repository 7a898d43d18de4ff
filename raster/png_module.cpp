// The PNG module: PngPicture over RasterCanvas and Qt Gui, built as libpelmora-png.so and opened
// by pelmora-gen only when a PNG is asked for. Everything but the entry point is hidden.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageLogContext>
#include <QString>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <type_traits>

#include "drawing/png_picture.h"
#include "raster/painter_canvas.h"
#include "raster/raster_png_picture.h"

namespace pelmora {

namespace {

// Fonts need a QGuiApplication. pelmora-gen makes one only for a PNG, always on the offscreen
// platform (its "-platform" argument wins over QT_QPA_PLATFORM), so that it never needs a display
// and no platform plugin that fails to start can end the process; it ends it when the picture is
// written. A process that already runs one (the window, a test) keeps its own.
class GuiApplicationForPng {
 public:
  GuiApplicationForPng() {
    if (QCoreApplication::instance() != nullptr) {
      if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        error_ = "a PNG picture needs a Qt GUI application, and this process runs another kind";
      }
      return;
    }
    // Qt's notes about its environment (no XDG_RUNTIME_DIR, say) are not pelmora-gen's to
    // show; its errors still are.
    previousHandler_ =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
          if (type == QtCriticalMsg || type == QtFatalMsg) {
            std::fprintf(stderr, "pelmora-gen: %s\n", text.toLocal8Bit().constData());
          }
        });
    owned_ = std::make_unique<QGuiApplication>(argc_, argv_);
  }
  ~GuiApplicationForPng() {
    if (!owned_) return;
    owned_.reset();
    qInstallMessageHandler(previousHandler_);
  }
  GuiApplicationForPng(const GuiApplicationForPng&) = delete;
  GuiApplicationForPng& operator=(const GuiApplicationForPng&) = delete;

  // Empty when fonts can be used.
  const std::string& error() const { return error_; }

 private:
  // QGuiApplication keeps references to these for its whole life.
  inline static char name_[] = "pelmora-gen";
  inline static char platformOption_[] = "-platform";
  inline static char platform_[] = "offscreen";
  inline static char* argv_[] = {name_, platformOption_, platform_, nullptr};
  inline static int argc_ = 3;

  std::unique_ptr<QGuiApplication> owned_;
  QtMessageHandler previousHandler_ = nullptr;
  std::string error_;
};

// The raster picture (raster/raster_png_picture.h) in the paint box font, with the
// application its font needs.
class ModulePngPicture final : public PngPicture {
 public:
  ModulePngPicture(int32_t width, int32_t height) {
    if (!application_.error().empty()) {
      problem_ = application_.error();
      return;
    }
    picture_ = MakeRasterPngPicture(width, height, PaintBoxFont(), &problem_);
  }

  // Empty when the picture can be drawn.
  const std::string& Problem() const { return problem_; }

  Canvas& canvas() override { return picture_->canvas(); }
  Status Encode(std::string& png) override { return picture_->Encode(png); }

 private:
  GuiApplicationForPng application_;  // made before the picture, ended after it
  std::unique_ptr<PngPicture> picture_;
  std::string problem_;
};

}  // namespace

}  // namespace pelmora

extern "C" __attribute__((visibility("default"))) pelmora::PngPicture* pelmora_make_png_picture_v1(
    int32_t width, int32_t height, std::string* reason) {
  auto picture = std::unique_ptr<pelmora::ModulePngPicture>(
      new (std::nothrow) pelmora::ModulePngPicture(width, height));
  if (!picture) {
    *reason = "there is not enough memory for a picture";
    return nullptr;
  }
  if (!picture->Problem().empty()) {
    *reason = picture->Problem();
    return nullptr;
  }
  return picture.release();
}
static_assert(
    std::is_same_v<decltype(pelmora_make_png_picture_v1), pelmora::MakePngPictureFunction>);
