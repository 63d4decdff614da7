// Pictures read from files the way every other file is read: only a regular
// file of bounded size is opened, then its bytes are decoded.
#pragma once

#include "platform/TextLines.h"

#include <QImage>

#include <string>

namespace tesmora::platform {

// Reads and decodes the picture at `path` (its format guessed from the bytes
// unless `format` names one). On failure `image` is null and the result says
// why: the file's problem as ReadFileBytes gives it, or CannotConvert when
// the bytes are not a picture that can be decoded.
TextResult ReadImageFile(const std::string& path, QImage& image, uint64_t max_bytes = kMaxFileBytes,
                         const char* format = nullptr);

} // namespace tesmora::platform
