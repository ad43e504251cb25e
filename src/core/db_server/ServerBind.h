#pragma once

#include "db_server/OdbcServer.h"
#include "common/TimeValue.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

class ISDStructure;

// Short forms of the wrapper's bindings for the server back ends' statements.
namespace srv {

inline ParamBinding Int(const std::int32_t& v) { return {&v, sizeof v, BindType::Integer}; }
inline ParamBinding Real(const double& v) { return {&v, sizeof v, BindType::Real}; }
inline ParamBinding Real(const float& v) { return {&v, sizeof v, BindType::Real}; }
inline ParamBinding Text(const QString& v) { return {&v, 0, BindType::Text}; }
inline ParamBinding Struct(const ISDStructure& v) { return {&v, 0, BindType::Structure}; }
inline ParamBinding Time(const DbTimestamp& v) { return {&v, sizeof v, BindType::Timestamp}; }
// A null block ends a parameter list, so empty data is bound from a byte of its own.
inline ParamBinding Bytes(const void* data, int size)
{
    static const unsigned char none = 0;
    return {data ? data : &none, data ? size : 0, BindType::Binary};
}

inline ColumnBinding IntCol(std::int32_t& v) { return {&v, sizeof v, BindType::Integer}; }
inline ColumnBinding RealCol(double& v) { return {&v, sizeof v, BindType::Real}; }
inline ColumnBinding RealCol(float& v) { return {&v, sizeof v, BindType::Real}; }
inline ColumnBinding TextCol(QString& v) { return {&v, sizeof(QString), BindType::Text}; }
inline ColumnBinding TimeCol(DbTimestamp& v) { return {&v, sizeof v, BindType::Timestamp}; }
inline ColumnBinding BytesCol(void* data, int size) { return {data, size, BindType::Binary}; }
// A whole long binary value of at most limit bytes; length: its size, -1 when longer.
inline ColumnBinding LongBytesCol(QByteArray& v, int limit, int* length)
{
    return {&v, limit, BindType::Bytes, length};
}

// A statement whose %1 is a table and %2 an id made by the code.
inline QString WithId(const QString& format, const QString& table, int id) { return format.arg(table).arg(id); }

} // namespace srv
