// k8100sim: answers the route collector's commands on a pseudo-terminal.
//
//   k8100sim [--route FILE] [--data FILE] [--version TEXT] [--chunk HEX]
//            [--busy] [--busy-ms N] [--save FILE] [--log FILE]
//            [--silent] [--no-version] [--garbage] [--short-block]
//            [--stall-block] [--block-reply TEXT] [--drop-chunk N] [--stop-reading]
//
// Prints "PTY <path>" on its first line, then serves until its standard input
// closes. --save writes an uploaded image; --log gets one line per command and
// the count of filler bytes seen so far, which also goes to standard output.
#include <cerrno>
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

bool Parse(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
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
        } else {
            std::fprintf(stderr, "k8100sim: unknown or incomplete option %s\n", a.c_str());
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (!Parse(argc, argv))
        return 2;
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
