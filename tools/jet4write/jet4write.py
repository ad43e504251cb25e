#!/usr/bin/env python3
"""Writes Access 2000 (JET4) and Access 97 (JET3) .mdb files for test fixtures.

No tool on this platform writes Access files, and the readers under test must
meet the real format, so this writes the pages themselves: a database header
page, the catalog (MSysObjects), one table definition page per table, data
pages, usage maps and long-value (LVAL) pages. It writes no index; mdbtools
and its ODBC driver read tables by scanning their data pages.

Usage:
  jet4write.py DESCRIPTION.json OUT.mdb     ("-" reads the description from stdin)
  jet4write.py --from-sqlite IN.db OUT.mdb [--jet3]
                                            every table of a SQLite file, same rows in
                                            rowid order: INTEGER as Long Integer, REAL as
                                            Double, TEXT as Text (Memo past 255
                                            characters), BLOB as OLE, TIMESTAMP and
                                            DATETIME as Date/Time

Description (JSON):
  {
    "tables": [
      {"name": "BearTable",
       "columns": [
         {"name": "Name", "type": "text", "size": 50},           size in characters
         {"name": "Nb", "type": "double"},
         {"name": "Pic", "type": "ole"}
       ],
       "rows": [["6205", 9.0, {"hex": "424d..."}], ...]}
    ],
    "version": 4,                 optional: 4 (Access 2000, the default) or 3 (Access 97)
    "code_page": 1252,            optional, written to the header and text columns; a
                                  JET3 file holds its text in this code page
    "truncate_to": 10000,         optional: the file is cut after this many bytes
    "indirect_maps": true         optional: every table's usage map of the kind Access
                                  writes for large files (type 1, on map pages), which
                                  otherwise only a table spread over 12 000 pages gets
  }

Column types: boolean, byte, integer (16 bit), long (32 bit), currency, single,
double, datetime, binary (up to 255 bytes), text (up to 255 characters), memo,
ole (long binary). In JET4 a text or memo column is written in Access's "Unicode
compression" form where every character of a value lies in U+0001..U+00FF,
unless the column says "compressed": false; other values go as UCS-2. mdbtools
1.0 gives a zero-length text as NULL, and no bytes of a binary value that holds
a zero byte (keep raw blocks in ole columns).

Values: null, true/false, numbers, strings (text, memo; datetime as
"YYYY-MM-DD HH:MM:SS[.fff]"; currency also as a decimal string), and for binary
and ole {"hex": ...} or {"base64": ...}. A memo or ole value may be an object with "hex"/"base64"/
"text" and the keys:
  "storage": "inline" | "single" | "chain"   where the value goes (default:
             inline up to 64 bytes, one LVAL row up to one page, else a chain
             of LVAL pages)
  "fault":   "chain_cut"      the chain ends after its first page while the
                              length still names the whole value
             "chain_dangling" the first page points to a page past the end
             "length_over"    the length names 1000 bytes more than stored

Faults that a description alone makes: a table without one of its columns (leave
the column out), an empty table (no rows), a cut file ("truncate_to").

Format notes: the mdbtools project's description of the JET3/JET4 formats
(HACKING.md); page, column-type and offset constants as named in mdbtools.h.
"""
import base64
import datetime
import decimal
import json
import sqlite3
import struct
import sys

PAGE_DB, PAGE_DATA, PAGE_TABLE, PAGE_MAP = 0x00, 0x01, 0x02, 0x05
MEMO_OVERHEAD = 12
MAX_ROWS_PER_PAGE = 255                   # the row of a page pointer is one byte
MAP0_MAX_ROW = 1500                       # a type 0 usage map row up to this size
TAG = 1625                                # structure tag of JET4 definitions and columns

TYPES = {
    # name: (code, fixed size or None when variable)
    'boolean': (0x01, 0),
    'byte': (0x02, 1),
    'integer': (0x03, 2),
    'long': (0x04, 4),
    'currency': (0x05, 8),
    'single': (0x06, 4),
    'double': (0x07, 8),
    'datetime': (0x08, 8),
    'binary': (0x09, None),
    'text': (0x0A, None),
    'ole': (0x0B, None),
    'memo': (0x0C, None),
}
LONG_TYPES = ('ole', 'memo')
TEXT_TYPES = ('text', 'memo')
COL_FIXED, COL_UPDATABLE = 0x01, 0x02
COL_COMPRESSED_UNICODE = 0x01
INLINE_MAX = 64


class DescriptionError(Exception):
    pass


class Format:
    """The sizes that differ between JET3 (Access 97) and JET4 (Access 2000)."""

    def __init__(self, version):
        if version not in (3, 4):
            raise DescriptionError('version %r: 3 (Access 97) or 4 (Access 2000)' % version)
        self.jet3 = version == 3
        self.page = 2048 if self.jet3 else 4096
        # type, 1, free space, tdef page, (JET4: write stamp), row count
        self.data_header = 10 if self.jet3 else 14
        self.max_row = self.page - self.data_header - 2
        self.lval_chunk = self.max_row - 4        # one chained long-value page
        self.map1_bits = (self.page - 4) * 8      # pages one type 0x05 map page covers


def rc4(key, data):
    s = list(range(256))
    j = 0
    for i in range(256):
        j = (j + s[i] + key[i % len(key)]) & 0xFF
        s[i], s[j] = s[j], s[i]
    out = bytearray(len(data))
    i = j = 0
    for n, b in enumerate(data):
        i = (i + 1) & 0xFF
        j = (j + s[i]) & 0xFF
        s[i], s[j] = s[j], s[i]
        out[n] = b ^ s[(s[i] + s[j]) & 0xFF]
    return bytes(out)


def encode_text(value, compressed, fmt, code_page):
    """JET4's text forms: 0xFF 0xFE then one byte a character, or UCS-2LE; JET3's: the code page."""
    if fmt.jet3:
        try:
            return value.encode('cp%d' % code_page)
        except (UnicodeEncodeError, LookupError) as e:
            raise DescriptionError('text %r in code page %d: %s' % (value[:40], code_page, e))
    if compressed and value and all(0 < ord(c) < 0x100 for c in value):
        return b'\xff\xfe' + value.encode('latin-1')
    return value.encode('utf-16-le')


def days_since_1899(text):
    for fmt in ('%Y-%m-%d %H:%M:%S.%f', '%Y-%m-%d %H:%M:%S', '%Y-%m-%d'):
        try:
            when = datetime.datetime.strptime(text, fmt)
            break
        except ValueError:
            continue
    else:
        raise DescriptionError('not a date and time: %r' % text)
    delta = when - datetime.datetime(1899, 12, 30)
    days = delta.days
    fraction = (delta.seconds + delta.microseconds / 1e6) / 86400.0
    # Before the epoch the day counts down while the time of day still counts up.
    return days + fraction if days >= 0 else days - fraction


def binary_of(value, what):
    if isinstance(value, dict):
        if 'hex' in value:
            return bytes.fromhex(value['hex'])
        if 'base64' in value:
            return base64.b64decode(value['base64'])
    raise DescriptionError('%s: a binary value is {"hex": ...} or {"base64": ...}' % what)


class Column:
    def __init__(self, desc, number, code_page, fmt):
        self.name = desc['name']
        self.kind = desc['type']
        if self.kind not in TYPES:
            raise DescriptionError('column %s: unknown type %r' % (self.name, self.kind))
        self.code, self.fixed_size = TYPES[self.kind]
        self.fixed = self.fixed_size is not None
        self.number = number
        self.compressed = desc.get('compressed', True) and self.kind in TEXT_TYPES and not fmt.jet3
        self.code_page = code_page
        self.chars = 0
        if self.kind == 'text':
            self.chars = desc.get('size', 255)
            if not 0 < self.chars <= 255:
                raise DescriptionError('column %s: a text holds 1 to 255 characters' % self.name)
            self.length = self.chars if fmt.jet3 else self.chars * 2
        elif self.kind == 'binary':
            self.length = desc.get('size', 255)
            if not 0 < self.length <= 255:
                raise DescriptionError('column %s: a binary holds 1 to 255 bytes' % self.name)
        elif self.kind in LONG_TYPES:
            self.length = 0
        elif self.kind == 'boolean':
            self.length = 1
        else:
            self.length = self.fixed_size
        self.var_index = 0
        self.fixed_offset = 0


class Page:
    """A data or LVAL page: rows fill it from the end towards the header."""

    def __init__(self, owner, fmt):
        self.owner = owner      # tdef page number, or b'LVAL', or 0 for map rows
        self.fmt = fmt
        self.rows = []          # (bytes, flags)

    def used(self):
        return self.fmt.data_header + sum(len(r) + 2 for r, _ in self.rows)

    def fits(self, size):
        return len(self.rows) < MAX_ROWS_PER_PAGE and self.used() + size + 2 <= self.fmt.page

    def render(self):
        size = self.fmt.page
        buf = bytearray(size)
        buf[0] = PAGE_DATA
        buf[1] = 1
        struct.pack_into('<H', buf, 2, size - self.used())
        if isinstance(self.owner, bytes):
            buf[4:8] = self.owner
        else:
            struct.pack_into('<I', buf, 4, self.owner)
        struct.pack_into('<H', buf, self.fmt.data_header - 2, len(self.rows))
        end = size
        for n, (row, flags) in enumerate(self.rows):
            start = end - len(row)
            buf[start:end] = row
            struct.pack_into('<H', buf, self.fmt.data_header + 2 * n, start | flags)
            end = start
        return bytes(buf)


class Writer:
    def __init__(self, desc):
        self.desc = desc
        self.code_page = desc.get('code_page', 1252)
        self.fmt = Format(desc.get('version', 4))
        self.pages = {}          # number -> Page or bytes (filled at the end)
        self.next_page = 3       # 0 header, 1 usage maps, 2 MSysObjects
        self.lval_page = None
        self.lval_number = None

    def new_page(self, content):
        number = self.next_page
        self.next_page += 1
        self.pages[number] = content
        return number

    # Long values -----------------------------------------------------------------

    def lval_row(self, data):
        """Places one row on an LVAL page; returns its page pointer (page << 8 | row)."""
        if self.lval_page is None or not self.lval_page.fits(len(data)):
            self.lval_page = Page(b'LVAL', self.fmt)
            self.lval_number = self.new_page(self.lval_page)
        self.lval_page.rows.append((data, 0))
        return self.lval_number << 8 | (len(self.lval_page.rows) - 1)

    def long_value(self, column, value, what, room):
        """The 12-byte field of a memo or ole value, with the value inline or on LVAL pages."""
        options = value if isinstance(value, dict) else {}
        if column.kind == 'memo':
            text = options.get('text', value) if isinstance(value, dict) else value
            if not isinstance(text, str):
                raise DescriptionError('%s: a memo value is a string' % what)
            # Access compresses a memo only up to 1024 characters.
            data = encode_text(text, column.compressed and len(text) <= 1024, self.fmt, self.code_page)
        else:
            data = binary_of(value, what)
        storage = options.get('storage')
        fault = options.get('fault')
        if fault not in (None, 'chain_cut', 'chain_dangling', 'length_over'):
            raise DescriptionError('%s: unknown fault %r' % (what, fault))
        if fault in ('chain_cut', 'chain_dangling'):
            if storage not in (None, 'chain') or len(data) <= self.fmt.lval_chunk:
                raise DescriptionError('%s: a %s needs a chain of two pages or more' % (what, fault))
            storage = 'chain'
        if storage is None:
            if len(data) <= INLINE_MAX and MEMO_OVERHEAD + len(data) <= room:
                storage = 'inline'
            elif len(data) <= self.fmt.max_row:
                storage = 'single'
            else:
                storage = 'chain'
        length = len(data) + (1000 if fault == 'length_over' else 0)
        if length >= 0x40000000:
            raise DescriptionError('%s: a long value holds at most 1 GB' % what)
        if storage == 'inline':
            return struct.pack('<III', 0x80000000 | length, 0, 0) + data
        if storage == 'single':
            if len(data) > self.fmt.max_row:
                raise DescriptionError('%s: %d bytes do not fit one LVAL row' % (what, len(data)))
            return struct.pack('<III', 0x40000000 | length, self.lval_row(data), 0)
        if storage != 'chain':
            raise DescriptionError('%s: unknown storage %r' % (what, storage))
        chunk = self.fmt.lval_chunk
        chunks = [data[i:i + chunk] for i in range(0, len(data), chunk)] or [b'']
        # The chain is written from its end, so that each page knows the next one.
        following = 0
        for index in range(len(chunks) - 1, -1, -1):
            if index == 0 and fault == 'chain_cut':
                following = 0
            elif index == 0 and fault == 'chain_dangling':
                following = 0x7FFFFF << 8
            following = self.lval_row(struct.pack('<I', following) + chunks[index])
        return struct.pack('<III', length, following, 0)

    # Rows ----------------------------------------------------------------------------

    def fixed_bytes(self, column, value, what):
        kind = column.kind
        try:
            if kind == 'byte':
                return struct.pack('<B', value)
            if kind == 'integer':
                return struct.pack('<h', value)
            if kind == 'long':
                return struct.pack('<i', value)
            if kind == 'currency':
                # Exact from a decimal string; a number goes through its shortest text.
                return struct.pack('<q', int(decimal.Decimal(str(value)).scaleb(4).to_integral_value()))
            if kind == 'single':
                return struct.pack('<f', value)
            if kind == 'double':
                return struct.pack('<d', value)
            if kind == 'datetime':
                return struct.pack('<d', days_since_1899(value) if isinstance(value, str) else value)
        except (struct.error, TypeError, decimal.InvalidOperation) as e:
            raise DescriptionError('%s: %s' % (what, e))
        raise DescriptionError('%s: no fixed type %s' % (what, kind))

    def row_bytes(self, table, columns, values, row_number):
        if len(values) != len(columns):
            raise DescriptionError('table %s row %d: %d values for %d columns'
                                   % (table, row_number, len(values), len(columns)))
        count = len(columns)
        mask = bytearray((count + 7) // 8)
        fixed_size = sum(c.length for c in columns if c.fixed and c.kind != 'boolean')
        fixed = bytearray(fixed_size)
        var_columns = [c for c in columns if not c.fixed]
        var_data = []
        for column in columns:
            value = values[column.number]
            what = 'table %s row %d column %s' % (table, row_number, column.name)
            if column.kind == 'boolean':
                # A boolean lives in the null mask alone: set is true.
                if value:
                    mask[column.number // 8] |= 1 << column.number % 8
                continue
            if value is None:
                continue
            mask[column.number // 8] |= 1 << column.number % 8
            if column.fixed:
                data = self.fixed_bytes(column, value, what)
                fixed[column.fixed_offset:column.fixed_offset + len(data)] = data
        # Room left in a page for the long values that may stay inline (JET3: with
        # room for the jump table of a long row).
        if self.fmt.jet3:
            base = 1 + fixed_size + len(var_columns) + 1 + 1 + len(mask) + self.fmt.page // 256
        else:
            base = 2 + fixed_size + 2 * (len(var_columns) + 1) + 2 + len(mask)
        room = self.fmt.max_row - base
        for column in var_columns:
            value = values[column.number]
            what = 'table %s row %d column %s' % (table, row_number, column.name)
            if value is None:
                var_data.append(b'')
                continue
            if column.kind == 'text':
                if not isinstance(value, str):
                    raise DescriptionError('%s: a text value is a string' % what)
                if len(value) > column.chars:
                    raise DescriptionError('%s: %d characters for a column of %d'
                                           % (what, len(value), column.chars))
                data = encode_text(value, column.compressed, self.fmt, self.code_page)
            elif column.kind == 'binary':
                data = binary_of(value, what)
                if len(data) > column.length:
                    raise DescriptionError('%s: %d bytes for a column of %d' % (what, len(data), column.length))
            else:
                data = self.long_value(column, value, what, room - sum(len(d) for d in var_data))
            var_data.append(data)
        row = bytearray(struct.pack('<B' if self.fmt.jet3 else '<H', count)) + fixed
        offsets = []
        for data in var_data:
            offsets.append(len(row))
            row += data
        if var_columns and self.fmt.jet3:
            row += self.jet3_var_table(offsets + [len(row)], len(mask))
        elif var_columns:
            row += struct.pack('<H', len(row))                   # end of the variable data
            for offset in reversed(offsets):
                row += struct.pack('<H', offset)
            row += struct.pack('<H', len(var_columns))
        row += mask
        if len(row) > self.fmt.max_row:
            raise DescriptionError('table %s row %d: %d bytes do not fit a page' % (table, row_number, len(row)))
        return bytes(row)

    @staticmethod
    def jet3_var_table(entries, mask_size):
        """JET3's one-byte offsets (the end of the data last), their jump table and count.

        A row of 256 bytes or more has one jump entry a 256-byte step of the row's
        length: the first offset entry at or past that step, 0xFF when none is.
        """
        end = entries[-1]
        jumps = 0
        while True:
            length = end + len(entries) + jumps + 1 + mask_size
            needed = (length - 1) // 256
            if needed == jumps:
                break
            jumps = needed
        if jumps - end // 256 > 1:
            raise DescriptionError('a JET3 row of %d columns past what one jump table holds' % len(entries))
        table = bytearray()
        for offset in reversed(entries):
            table.append(offset % 256)
        steps = []
        for j in range(jumps):
            first = next((i for i, offset in enumerate(entries) if offset >= 256 * (j + 1)), 0xFF)
            steps.append(first)
        table += bytes(reversed(steps))
        table.append(len(entries) - 1)
        return bytes(table)

    # Tables ---------------------------------------------------------------------------

    def columns_of(self, desc):
        columns = [Column(c, n, self.code_page, self.fmt) for n, c in enumerate(desc['columns'])]
        names = [c.name.lower() for c in columns]
        if len(set(names)) != len(names):
            raise DescriptionError('table %s: a column name twice' % desc['name'])
        offset = 0
        var_index = 0
        for c in columns:
            if c.fixed:
                c.fixed_offset = offset
                if c.kind != 'boolean':
                    offset += c.length
            else:
                c.var_index = var_index
                var_index += 1
        return columns

    def write_rows(self, tdef_page, name, columns, rows):
        data_pages = []
        page = None
        for n, values in enumerate(rows):
            row = self.row_bytes(name, columns, values, n)
            if page is None or not page.fits(len(row)):
                page = Page(tdef_page, self.fmt)
                data_pages.append(self.new_page(page))
            page.rows.append((row, 0))
        return data_pages

    def tdef(self, name, columns, num_rows, used_map, free_map, system):
        if self.fmt.jet3:
            return self.tdef3(name, columns, num_rows, used_map, free_map, system)
        head = bytearray(63)
        head[0] = PAGE_TABLE
        head[1] = 1
        struct.pack_into('<I', head, 4, 0)                       # next definition page
        struct.pack_into('<I', head, 12, TAG)
        struct.pack_into('<I', head, 16, num_rows)
        head[40] = 0x53 if system else 0x4E
        struct.pack_into('<HHH', head, 41, len(columns), sum(not c.fixed for c in columns), len(columns))
        struct.pack_into('<II', head, 47, 0, 0)                  # logical and real indexes
        struct.pack_into('<II', head, 55, used_map, free_map)
        body = bytearray()
        for c in columns:
            block = bytearray(25)
            block[0] = c.code
            struct.pack_into('<I', block, 1, TAG)
            struct.pack_into('<HHH', block, 5, c.number, c.var_index, c.number)
            if c.kind in TEXT_TYPES:
                struct.pack_into('<H', block, 11, 0x0409)        # General sort order
            block[15] = (COL_FIXED if c.fixed else 0) | COL_UPDATABLE
            block[16] = COL_COMPRESSED_UNICODE if c.compressed else 0
            struct.pack_into('<HH', block, 21, c.fixed_offset, c.length)
            body += block
        for c in columns:
            encoded = c.name.encode('utf-16-le')
            body += struct.pack('<H', len(encoded)) + encoded
        body += b'\xff\xff'
        return self.tdef_page(name, head + body, 2, True)

    def tdef3(self, name, columns, num_rows, used_map, free_map, system):
        head = bytearray(43)
        head[0] = PAGE_TABLE
        head[1] = 1
        head[2:4] = b'VC'
        struct.pack_into('<I', head, 12, num_rows)
        head[20] = 0x53 if system else 0x4E
        struct.pack_into('<HHH', head, 21, len(columns), sum(not c.fixed for c in columns), len(columns))
        struct.pack_into('<II', head, 27, 0, 0)                  # logical and real indexes
        struct.pack_into('<II', head, 35, used_map, free_map)
        body = bytearray()
        for c in columns:
            block = bytearray(18)
            block[0] = c.code
            struct.pack_into('<HHH', block, 1, c.number, c.var_index, c.number)
            if c.kind in TEXT_TYPES:
                struct.pack_into('<HH', block, 9, 0x0409, self.code_page)   # sort order, code page
            block[13] = (COL_FIXED if c.fixed else 0) | COL_UPDATABLE
            struct.pack_into('<HH', block, 14, c.fixed_offset, c.length)
            body += block
        for c in columns:
            encoded = encode_text(c.name, False, self.fmt, self.code_page)
            body += struct.pack('<B', len(encoded)) + encoded
        body += b'\xff\xff'
        return self.tdef_page(name, head + body, None, False)

    def tdef_page(self, name, page, free_at, free):
        page = bytearray(page)
        if len(page) > self.fmt.page:
            raise DescriptionError('table %s: the definition does not fit one page' % name)
        struct.pack_into('<I', page, 8, len(page) - 8)
        if free_at is not None:
            struct.pack_into('<H', page, free_at, self.fmt.page - len(page) - 8)
        return bytes(page) + bytes(self.fmt.page - len(page))

    # Usage maps ------------------------------------------------------------------------

    def usage_map(self, data_pages):
        """A type 0 map (start page and bitmap), or type 1 (0x05 pages) when the span is long."""
        if not data_pages:
            return struct.pack('<BI', 0, 0) + bytes(4)
        first, last = min(data_pages), max(data_pages)
        span = last - first + 1
        if 5 + (span + 7) // 8 <= MAP0_MAX_ROW and not self.desc.get('indirect_maps'):
            bitmap = bytearray((span + 7) // 8)
            for p in data_pages:
                bitmap[(p - first) // 8] |= 1 << (p - first) % 8
            return struct.pack('<BI', 0, first) + bytes(bitmap)
        per_page = self.fmt.map1_bits
        pointers = []
        for index in range(last // per_page + 1):
            bits = bytearray(self.fmt.page - 4)
            mine = [p % per_page for p in data_pages if p // per_page == index]
            for bit in mine:
                bits[bit // 8] |= 1 << bit % 8
            pointers.append(self.new_page(bytes([PAGE_MAP, 1, 0, 0]) + bytes(bits)) if mine else 0)
        return bytes([1]) + b''.join(struct.pack('<I', p) for p in pointers)

    # The file ------------------------------------------------------------------------------

    def header(self):
        page = bytearray(self.fmt.page)
        page[0:4] = b'\x00\x01\x00\x00'
        page[4:19] = b'Standard Jet DB'
        struct.pack_into('<I', page, 0x14, 0 if self.fmt.jet3 else 1)
        size = 126 if self.fmt.jet3 else 128                     # from 0x18, as mdbtools reads it
        region = bytearray(size)
        struct.pack_into('<H', region, 0x3C - 0x18, self.code_page)
        struct.pack_into('<I', region, 0x3E - 0x18, 0)           # no database key: pages in clear
        # The sort order General.
        struct.pack_into('<H', region, (0x3A if self.fmt.jet3 else 0x6E) - 0x18, 0x0409)
        page[0x18:0x18 + size] = rc4(bytes([0xC7, 0xDA, 0x39, 0x6B]), bytes(region))
        return bytes(page)

    def write(self, path):
        tables = self.desc.get('tables')
        if not isinstance(tables, list):
            raise DescriptionError('the description has no list "tables"')
        names = [t['name'].lower() for t in tables]
        if len(set(names)) != len(names) or 'msysobjects' in names:
            raise DescriptionError('a table name twice, or MSysObjects')
        # Definition pages first and the catalog's rows next, as Access keeps them near
        # the start of the file: a cut file then still lists its tables.
        made = []
        for t in tables:
            made.append((t['name'], self.columns_of(t), t.get('rows', []), self.new_page(None)))
        catalog_desc = {'name': 'MSysObjects', 'columns': [
            {'name': 'Id', 'type': 'long'}, {'name': 'ParentId', 'type': 'long'},
            {'name': 'Name', 'type': 'text', 'size': 128}, {'name': 'Type', 'type': 'integer'},
            {'name': 'DateCreate', 'type': 'datetime'}, {'name': 'DateUpdate', 'type': 'datetime'},
            {'name': 'Owner', 'type': 'binary', 'size': 255}, {'name': 'Flags', 'type': 'long'},
            {'name': 'Database', 'type': 'memo'}, {'name': 'Connect', 'type': 'memo'},
            {'name': 'ForeignName', 'type': 'text', 'size': 128},
            {'name': 'RmtInfoShort', 'type': 'binary', 'size': 255}, {'name': 'RmtInfoLong', 'type': 'ole'},
            {'name': 'Lv', 'type': 'ole'}, {'name': 'LvProp', 'type': 'ole'},
            {'name': 'LvModule', 'type': 'ole'}, {'name': 'LvExtra', 'type': 'ole'}]}
        catalog_columns = self.columns_of(catalog_desc)
        stamp = '2000-01-01 00:00:00'
        tables_id = 0x0F000001

        def entry(ident, parent, name, kind, flags):
            values = [None] * len(catalog_columns)
            values[0:8] = [ident, parent, name, kind, stamp, stamp, None, flags]
            return values
        catalog_rows = [entry(tables_id, 0x0F000000, 'Tables', 3, 0),
                        entry(2, tables_id, 'MSysObjects', 1, 0x80000002 - (1 << 32))]
        catalog_rows += [entry(tdef, tables_id, name, 1, 0) for name, _, _, tdef in made]
        catalog_pages = self.write_rows(2, 'MSysObjects', catalog_columns, catalog_rows)
        made = [(name, columns, len(rows), tdef, self.write_rows(tdef, name, columns, rows))
                for name, columns, rows, tdef in made]

        # Usage maps go on page 1 and, when it is full, on pages after the rest.
        map_pages = [Page(0, self.fmt)]
        self.pages[1] = map_pages[0]
        map_numbers = [1]

        def place_map(row):
            if not map_pages[-1].fits(len(row)):
                map_pages.append(Page(0, self.fmt))
                map_numbers.append(self.new_page(map_pages[-1]))
            map_pages[-1].rows.append((row, 0))
            return map_numbers[-1] << 8 | (len(map_pages[-1].rows) - 1)

        def maps_for(data_pages):
            used = place_map(self.usage_map(data_pages))
            free = place_map(struct.pack('<BI', 0, 0) + bytes(4))
            return used, free

        used, free = maps_for(catalog_pages)
        self.pages[2] = self.tdef('MSysObjects', catalog_columns, len(catalog_rows), used, free, True)
        for name, columns, count, tdef_page, data_pages in made:
            used, free = maps_for(data_pages)
            self.pages[tdef_page] = self.tdef(name, columns, count, used, free, False)

        out = bytearray(self.header())
        for number in range(1, self.next_page):
            content = self.pages[number]
            out += content.render() if isinstance(content, Page) else content
        cut = self.desc.get('truncate_to')
        if cut is not None:
            out = out[:cut]
        with open(path, 'wb') as f:
            f.write(out)


def from_sqlite(path, version):
    """The description of every table of a SQLite file (the SQLite stand-ins of the tests)."""
    db = sqlite3.connect('file:%s?mode=ro' % path, uri=True)
    try:
        tables = []
        names = [r[0] for r in db.execute(
            "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY rowid")]
        for name in names:
            quoted = '"%s"' % name.replace('"', '""')
            declared = [(r[1], (r[2] or '').upper()) for r in db.execute('PRAGMA table_info(%s)' % quoted)]
            rows = [list(r) for r in db.execute('SELECT * FROM %s ORDER BY rowid' % quoted)]
            columns = []
            for index, (column, kind) in enumerate(declared):
                if 'INT' in kind:
                    columns.append({'name': column, 'type': 'long'})
                elif any(k in kind for k in ('REAL', 'FLOA', 'DOUB')):
                    columns.append({'name': column, 'type': 'double'})
                elif 'BLOB' in kind or kind == '':
                    columns.append({'name': column, 'type': 'ole'})
                elif 'TIME' in kind or 'DATE' in kind:
                    columns.append({'name': column, 'type': 'datetime'})
                else:
                    longest = max((len(r[index]) for r in rows if isinstance(r[index], str)), default=0)
                    columns.append({'name': column, 'type': 'text' if longest <= 255 else 'memo'})
                for r in rows:
                    value = r[index]
                    if isinstance(value, bytes):
                        r[index] = {'hex': value.hex()}
                    elif columns[-1]['type'] == 'ole' and value is not None:
                        raise DescriptionError('table %s column %s: %r in a BLOB column' % (name, column, value))
            tables.append({'name': name, 'columns': columns, 'rows': rows})
        return {'tables': tables, 'version': version}
    finally:
        db.close()


def main(argv):
    if len(argv) in (4, 5) and argv[1] == '--from-sqlite' and argv[4:] in ([], ['--jet3']):
        try:
            Writer(from_sqlite(argv[2], 3 if argv[4:] else 4)).write(argv[3])
        except (OSError, ValueError, KeyError, DescriptionError, sqlite3.Error) as e:
            sys.stderr.write('jet4write: %s\n' % e)
            return 1
        return 0
    if len(argv) != 3 or argv[1] in ('-h', '--help'):
        sys.stderr.write(__doc__)
        return 2
    try:
        if argv[1] == '-':
            desc = json.load(sys.stdin)
        else:
            with open(argv[1], encoding='utf-8') as f:
                desc = json.load(f)
        Writer(desc).write(argv[2])
    except (OSError, ValueError, KeyError, DescriptionError) as e:
        sys.stderr.write('jet4write: %s\n' % e)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
