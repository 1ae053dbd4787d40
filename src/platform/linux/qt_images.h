#pragma once

#include <optional>

#include "platform/ui/image.h"

class QIcon;
class QImage;

namespace platform::linux_desktop {

// The pixels of a Qt image as an image of the layer, scale pixels to a point.
Image imageFromQImage(const QImage& image, double scale);
// The image's pixels for Qt, at their own scale (a symbol drawn at the screen's); null when it
// has none.
QImage toQImage(const Image& image);
QIcon toQIcon(const Image& image);

} // namespace platform::linux_desktop
