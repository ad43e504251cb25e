#include "model/dbinterface/Image.h"

#include <QImage>

tImage::tImage() = default;

tImage::~tImage() = default;
