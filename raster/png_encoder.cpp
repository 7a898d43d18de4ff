/*
 * Writes a QImage as PNG through QImageWriter into an in-memory buffer, then copies the bytes out.
 */
#include "raster/png_encoder.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageWriter>

namespace pelmora {

Status EncodePng(const QImage& image, std::string& png) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  if (!writer.write(image)) {
    return Status::IoError("it could not be encoded as PNG (" + writer.errorString().toStdString() +
                         ")");
  }
  // Reached only after a successful write, so a failed write leaves png untouched.
  png.assign(bytes.constData(), static_cast<size_t>(bytes.size()));
  return Status::Ok();
}

}  // namespace pelmora
