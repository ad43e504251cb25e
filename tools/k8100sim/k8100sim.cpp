// k8100sim: answers the route collector's commands on a pseudo-terminal.
//
//   k8100sim [--route FILE] [--data FILE] [--version TEXT] [--chunk HEX]
//            [--busy] [--busy-ms N] [--save FILE] [--log FILE]
//            [--silent] [--no-version] [--garbage] [--short-block]
//            [--stall-block] [--block-reply TEXT] [--drop-chunk N] [--stop-reading]
//            [--measure] [--help]
//
// Prints "PTY <path>" on its first line, then serves until its standard input
// closes. --save writes an uploaded image; --log gets one line per command and
// the count of filler bytes seen so far, which also goes to standard output.
// --measure: a route the host uploads becomes the collector's route, and every
// point of it is measured at once: one reading of a steady value for each static
// measurement the route asks of the point (spectra and waveforms are not made),
// stamped with the local time. Clearing the route or the data then clears them;
// it also prints, after the PTY line, the two lines of cfg.ini that map the
// collector to its terminal ("[SerialDevices]", "K8100-III=<path>").
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <string>
#include <termios.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

struct Options
{
    std::string routeFile, dataFile, saveFile, logFile;
    std::string version = "K8100-III V2.10";
    std::string blockReply;
    unsigned chunk = 0x1000;
    bool busy = false;
    int busyMs = 200;
    bool silent = false, noVersion = false, garbage = false, shortBlock = false, stallBlock = false;
    bool stopReading = false;
    bool measure = false;
    long dropChunk = -1;
};

Options g_options;
int g_master = -1;
FILE* g_log = nullptr;

void Pause(int ms)
{
    timespec t{ms / 1000, long(ms % 1000) * 1000000L};
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

void Log(const std::string& line)
{
    if (!g_log)
        return;
    std::fprintf(g_log, "%s\n", line.c_str());
    std::fflush(g_log);
}

void Put(const char* bytes, size_t n)
{
    // Blocking while it writes: a full terminal then wakes the writer as soon as
    // the host has read, where polling for room would wait out its time-out.
    const int flags = fcntl(g_master, F_GETFL);
    fcntl(g_master, F_SETFL, flags & ~O_NONBLOCK);
    size_t done = 0;
    while (done < n) {
        const ssize_t w = ::write(g_master, bytes + done, n - done);
        if (w > 0) {
            done += size_t(w);
        } else if (w < 0 && errno != EAGAIN && errno != EINTR) {
            return;
        } else {
            pollfd p{g_master, POLLOUT, 0};
            ::poll(&p, 1, 100);
        }
    }
    fcntl(g_master, F_SETFL, flags);
}

void Put(const std::string& text) { Put(text.data(), text.size()); }

std::vector<char> ReadFile(const std::string& path)
{
    std::vector<char> bytes;
    if (path.empty())
        return bytes;
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const std::streamoff size = in.tellg();
    if (size <= 0)
        return bytes;
    bytes.resize(size_t(size));
    in.seekg(0);
    in.read(bytes.data(), size);
    return bytes;
}

// The images, read once at start.
std::vector<char> g_route, g_data;

std::string Hex(size_t value, bool upper)
{
    char text[32];
    std::snprintf(text, sizeof text, upper ? "%zX" : "%zx", value);
    return text;
}

// Bytes from the host: false when standard input closed (time to go).
bool Wait(int ms)
{
    pollfd p[2] = {{g_master, POLLIN, 0}, {0, POLLIN, 0}};
    ::poll(p, 2, ms);
    if (p[1].revents & (POLLIN | POLLHUP)) {
        char c;
        if (::read(0, &c, 1) <= 0)
            std::exit(0);
    }
    return (p[0].revents & POLLIN) != 0;
}

// Up to n bytes within ms of silence; what came.
std::vector<char> Take(size_t n, int ms)
{
    std::vector<char> got;
    while (got.size() < n) {
        if (!Wait(ms))
            break;
        char buffer[8192];
        const ssize_t r = ::read(g_master, buffer, std::min(sizeof buffer, n - got.size()));
        if (r > 0)
            got.insert(got.end(), buffer, buffer + r);
    }
    return got;
}

// The static measurements by the byte and bits that ask for them in a point's
// setup record, with the fields their readings carry and a steady value.
struct StaticMeas
{
    int setupByte, setupBits, sensor, typeByte, group;
    unsigned packed; // two bytes: divisor code in the top two bits, then the digits
};
constexpr unsigned Packed(unsigned divisorCode, unsigned digits) { return divisorCode << 14 | digits; }
const StaticMeas kStatics[] = {
    {0, 1, 0, 0x01, 0, Packed(2, 28)},   // velocity RMS 2.8 mm/s
    {0, 2, 0, 0x21, 0, Packed(2, 40)},   // velocity peak 4.0 mm/s
    {1, 1, 0, 0x03, 0, Packed(1, 90)},   // acceleration RMS 0.90 g
    {1, 2, 0, 0x23, 0, Packed(1, 260)},  // acceleration peak 2.60 g
    {6, 1, 0, 0x07, 5, Packed(3, 25)},   // displacement RMS 25 um
    {6, 2, 0, 0x27, 5, Packed(3, 35)},   // displacement 0-peak 35 um
    {6, 4, 0, 0x87, 5, Packed(3, 70)},   // displacement peak-peak 70 um
    {5, 1, 3, 0x03, 3, Packed(1, 30)},   // envelope RMS 0.30 g
    {5, 2, 3, 0x23, 3, Packed(1, 80)},   // envelope peak 0.80 g
    {7, 1, 0, 0x04, 7, Packed(2, 452)},  // temperature 45.2 C
    {10, 1, 0, 0x07, 10, Packed(3, 30)}, // proximity RMS 30 um
    {10, 2, 0, 0x27, 10, Packed(3, 42)}, // proximity 0-peak 42 um
    {10, 4, 0, 0x87, 10, Packed(3, 84)}, // proximity peak-peak 84 um
};

// The collector's words are big-endian.
uint32_t U32At(const unsigned char* p) { return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

// Readings of every static measurement the route asks of its points, in pages
// of the collector's data memory.
std::vector<char> MeasureRoute(const std::vector<char>& route)
{
    std::vector<std::vector<unsigned char>> readings;
    time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    uint32_t point = 0;
    bool havePoint = false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(route.data());
    for (size_t page = 0; page + 512 <= route.size(); page += 512) {
        const unsigned char* header = bytes + page;
        const int slots = std::min<int>(header[6], 16);
        for (int s = 1; s < slots; ++s) {
            const unsigned char* rec = header + 32 * s;
            if (header[6 + s] == 0x89) {
                point = U32At(rec + 8);
                havePoint = true;
                continue;
            }
            if (header[6 + s] != 0xC9 || !havePoint)
                continue;
            for (const StaticMeas& m : kStatics) {
                if ((rec[m.setupByte] & m.setupBits) == 0)
                    continue;
                std::vector<unsigned char> r(32, 0);
                r[0] = 0xFF; // a route point, named by its id below
                r[2] = static_cast<unsigned char>(m.sensor);
                r[3] = static_cast<unsigned char>(m.typeByte);
                r[4] = static_cast<unsigned char>(m.packed >> 8);
                r[5] = static_cast<unsigned char>(m.packed & 0xFF);
                r[11] = static_cast<unsigned char>(m.group);
                r[12] = static_cast<unsigned char>(local.tm_sec);
                r[13] = static_cast<unsigned char>(local.tm_min);
                r[14] = static_cast<unsigned char>(local.tm_hour);
                r[15] = static_cast<unsigned char>(local.tm_wday);
                r[16] = static_cast<unsigned char>(local.tm_mday);
                r[17] = static_cast<unsigned char>(local.tm_mon + 1);
                r[18] = static_cast<unsigned char>(local.tm_year - 100);
                r[19] = 0xA5;
                char id[9];
                std::snprintf(id, sizeof id, "%08x", unsigned(point));
                std::memcpy(r.data() + 20, id, 8);
                unsigned sum = 0;
                for (int i = 0; i < 31; ++i)
                    sum += r[size_t(i)];
                r[31] = static_cast<unsigned char>(sum);
                readings.push_back(std::move(r));
            }
            havePoint = false;
        }
    }
    std::vector<char> data;
    for (size_t i = 0; i < readings.size(); i += 15) {
        std::vector<unsigned char> page(512, 0);
        const size_t n = std::min<size_t>(15, readings.size() - i);
        const uint32_t number = uint32_t(i / 15);
        for (int b = 0; b < 4; ++b)
            page[size_t(b)] = static_cast<unsigned char>(number >> (8 * b));
        page[6] = static_cast<unsigned char>(n + 1);
        for (size_t k = 0; k < n; ++k) {
            page[7 + k] = 0x80;
            std::memcpy(page.data() + 32 * (k + 1), readings[i + k].data(), 32);
        }
        std::memcpy(page.data() + 24, "VODARIDI", 8);
        data.insert(data.end(), page.begin(), page.end());
    }
    return data;
}

void SendBlock(const std::vector<char>& image)
{
    if (!g_options.blockReply.empty()) {
        Put(g_options.blockReply);
        return;
    }
    Put("BLK:" + Hex(image.size(), false) + ";");
    if (image.empty())
        return;
    // The host answers "ACK;" before the block comes.
    const std::vector<char> ack = Take(4, 3000);
    if (std::string(ack.begin(), ack.end()) != "ACK;")
        return;
    size_t n = image.size();
    if (g_options.shortBlock)
        n = n > 16 ? n - 16 : 0;
    if (g_options.stallBlock) {
        Put(image.data(), n / 2);
        Pause(2600);
        Put(image.data() + n / 2, n - n / 2);
        return;
    }
    Put(image.data(), n);
}

void Receive(const std::string& command)
{
    const size_t length = std::strtoul(command.c_str() + 4, nullptr, 16);
    Put("BLK:" + Hex(g_options.chunk, false) + ";");
    if (g_options.stopReading) {
        // Takes nothing more: the host's writes back up.
        while (true)
            Wait(1000);
    }
    std::vector<char> image;
    long index = 0;
    while (image.size() < length) {
        const size_t want = std::min<size_t>(g_options.chunk, length - image.size());
        // An empty chunk carries nothing to acknowledge.
        if (want == 0)
            break;
        const std::vector<char> piece = Take(want, 1500);
        if (piece.size() < want)
            break;
        if (index++ == g_options.dropChunk) {
            Log("dropped chunk");
            return;
        }
        image.insert(image.end(), piece.begin(), piece.end());
        // The whole image is kept before the last "ACK;", so the host finds it
        // in place as soon as its upload succeeded.
        if (image.size() == length) {
            Log("received " + std::to_string(image.size()));
            if (!g_options.saveFile.empty()) {
                std::ofstream out(g_options.saveFile, std::ios::binary);
                out.write(image.data(), std::streamsize(image.size()));
            }
            if (g_options.measure) {
                g_route = image;
                g_data = MeasureRoute(image);
                Log("measured " + std::to_string(g_data.size() / 512) + " pages");

            }
        }
        Put("ACK;");
    }
    if (image.size() < length)
        Log("received " + std::to_string(image.size()));
}

void Clear(const char* what)
{
    if (g_options.busy) {
        Put("BSY;");
        Pause(g_options.busyMs);
    }
    Log(what);
    Put("ACK;");
}

void Answer(const std::string& command)
{
    Log("command " + command);
    if (g_options.silent)
        return;
    if (g_options.garbage) {
        Put("\x7f?Z;");
        return;
    }
    if (command == ";" || command == "COM;" || command == "STP;")
        Put("ACK;");
    else if (command == "VER;") {
        if (!g_options.noVersion)
            Put(g_options.version + ";");
    } else if (command == "CLR;")
        Clear("cleared route");
    else if (command == "CLD;")
        Clear("cleared data");
    else if (command == "TXR;")
        SendBlock(g_route);
    else if (command == "TXD;")
        SendBlock(g_data);
    else if (command.rfind("RXR:", 0) == 0)
        Receive(command);
    else
        Put("NAK;");
}

// Every switch in a line: what --help prints, and a wrong switch to the error output.
const char* const kUsage =
    "usage: k8100sim [switches]\n"
    "Stands in for the route collector on a pseudo-terminal: prints \"PTY <path>\" first, then\n"
    "answers the collector's commands there until its standard input closes.\n"
    "  --measure           a route it is sent becomes its route, every point measured at once\n"
    "                      (a steady reading of each static measurement; no spectra or waveforms);\n"
    "                      after the PTY line it prints the lines to paste into PVX2014's cfg.ini\n"
    "                      (\"[SerialDevices]\" and \"K8100-III=<path>\")\n"
    "  --route FILE        its route memory: the image in FILE\n"
    "  --data FILE         its data memory: the image in FILE\n"
    "  --save FILE         writes a route it is sent to FILE\n"
    "  --log FILE          appends a line per command, and the filler bytes seen, to FILE\n"
    "  --version TEXT      answers the version question with TEXT (\"K8100-III V2.10\")\n"
    "  --chunk HEX         takes a route it is sent in chunks of HEX bytes (1000)\n"
    "  --busy              answers busy before it clears its route or data\n"
    "  --busy-ms N         stays busy N ms (200)\n"
    "  --silent            answers no command\n"
    "  --no-version        answers the version question with nothing\n"
    "  --garbage           answers every command with bytes no collector sends\n"
    "  --short-block       sends 16 bytes less than the memory image it announced\n"
    "  --stall-block       sends half of a memory image, pauses 2.6 s, then the rest\n"
    "  --block-reply TEXT  answers a memory read with TEXT instead of the image\n"
    "  --drop-chunk N      stops taking a route it is sent at its chunk N (0 the first)\n"
    "  --stop-reading      reads nothing more of a route once it has asked for it\n"
    "  --help              prints this text\n";

// false with the exit code: 0 after --help, 2 for a wrong switch.
bool Parse(int argc, char** argv, int& code)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help") {
            std::fputs(kUsage, stdout);
            code = 0;
            return false;
        }
        auto value = [&](std::string& out) {
            if (i + 1 >= argc)
                return false;
            out = argv[++i];
            return true;
        };
        std::string number;
        if (a == "--route" && value(g_options.routeFile)) {
        } else if (a == "--data" && value(g_options.dataFile)) {
        } else if (a == "--save" && value(g_options.saveFile)) {
        } else if (a == "--log" && value(g_options.logFile)) {
        } else if (a == "--version" && value(g_options.version)) {
        } else if (a == "--block-reply" && value(g_options.blockReply)) {
        } else if (a == "--chunk" && value(number)) {
            g_options.chunk = unsigned(std::strtoul(number.c_str(), nullptr, 16));
        } else if (a == "--busy-ms" && value(number)) {
            g_options.busyMs = std::atoi(number.c_str());
        } else if (a == "--drop-chunk" && value(number)) {
            g_options.dropChunk = std::atol(number.c_str());
        } else if (a == "--busy") {
            g_options.busy = true;
        } else if (a == "--silent") {
            g_options.silent = true;
        } else if (a == "--no-version") {
            g_options.noVersion = true;
        } else if (a == "--garbage") {
            g_options.garbage = true;
        } else if (a == "--short-block") {
            g_options.shortBlock = true;
        } else if (a == "--stall-block") {
            g_options.stallBlock = true;
        } else if (a == "--stop-reading") {
            g_options.stopReading = true;
        } else if (a == "--measure") {
            g_options.measure = true;
        } else {
            std::fprintf(stderr, "k8100sim: unknown or incomplete option %s\n%s", a.c_str(), kUsage);
            code = 2;
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (int code = 0; !Parse(argc, argv, code))
        return code;
    g_route = ReadFile(g_options.routeFile);
    g_data = ReadFile(g_options.dataFile);
    g_master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (g_master < 0 || grantpt(g_master) != 0 || unlockpt(g_master) != 0) {
        std::perror("k8100sim: pseudo-terminal");
        return 1;
    }
    const char* path = ptsname(g_master);
    // Holding the near end open keeps the far end readable while the host
    // closes and reopens it; raw, so nothing is echoed or translated.
    const int keep = ::open(path, O_RDWR | O_NOCTTY);
    termios tio{};
    if (keep < 0 || tcgetattr(keep, &tio) != 0) {
        std::perror("k8100sim: near end");
        return 1;
    }
    cfmakeraw(&tio);
    tcsetattr(keep, TCSANOW, &tio);
    if (!g_options.logFile.empty())
        g_log = std::fopen(g_options.logFile.c_str(), "a");
    std::printf("PTY %s\n", path);
    if (g_options.measure) {
        // For a trial by hand: the section that maps the collector to this terminal.
        std::printf("[SerialDevices]\nK8100-III=%s\n", path);
    }
    std::fflush(stdout);

    std::string command;
    long fillers = 0;
    long told = 0;
    while (true) {
        if (!Wait(1000))
            continue;
        char buffer[4096];
        const ssize_t r = ::read(g_master, buffer, sizeof buffer);
        const long before = fillers;
        for (ssize_t i = 0; i < r; ++i) {
            const char c = buffer[i];
            if (command.empty() && c == '0') {
                // Filler bytes of a host that lost step.
                ++fillers;
                continue;
            }
            command += c;
            if (c == ';') {
                Answer(command);
                command.clear();
                // Bytes after a command that took data belong to nobody now.
                break;
            }
            if (command.size() > 64)
                command.clear();
        }
        if (fillers != before || (fillers != told && r <= 0)) {
            // Also on standard output, where a waiting test reads it.
            told = fillers;
            Log("fillers " + std::to_string(fillers));
            std::printf("fillers %ld\n", fillers);
            std::fflush(stdout);
        }
    }
}
