#pragma once

#include <QString>

#include <cstdint>
#include <memory>

class QImage;

// One picture of Tbl_Images in memory: icons of the tree (Type 1) and pictures
// of the picture library (Type 2). The stored form of the picture is PNG bytes.
class tImage
{
public:
    tImage();
    virtual ~tImage();
    tImage(const tImage&) = delete;
    tImage& operator=(const tImage&) = delete;

    int32_t ID = 0;       // below 1: not stored yet (the picture library uses negative ids)
    QString Name;
    int32_t Type = 0;     // 1 icons, 2 picture library
    int32_t SubType = 0;  // marks particular default icons (0 to 4); library pictures 0
    QString Note;
    int32_t DataSize = 0; // stored PNG bytes as last read; -1 for a new library picture
    std::unique_ptr<QImage> Picture; // null while none is loaded
};
