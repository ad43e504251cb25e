/*
 * Defines tImage's constructor and destructor out of line, both defaulted.
 */
#include "db/interface/Image.h"

#include <QImage>

tImage::tImage() = default;

tImage::~tImage() = default;
