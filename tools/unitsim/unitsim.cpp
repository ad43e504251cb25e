// Stand-in for an online monitoring unit, driven by tests as a separate process.
//
// unitsim --address A [--log PATH] [--dump DIR] [--queue PATH]
//         [--file NAME=LOCALPATH]... [--reply CMD=HEX]... [--reply-file CMD=PATH]...
//         [--status CMD=S]... [--fault CMD=KIND[:N]]... [--qfault CMD=KIND[:N]]...
//         [--measure SECONDS] [--help]
//
// Listens on A:37160 (commands) and A:37161 (data queue), prints "ready" when both
// listen ("busy" and exit 2 when they cannot) and ends when its standard input closes.
// Command faults (each once, on the first request of that command): disconnect:N
// (send N bytes of the reply, then close), magic, crc, short (payload under 4 bytes),
// stall (never answer), huge (announce a payload above any cap).
// Queue faults: checkbyte, magic, status, disconnect:N, stall, crc (block), huge,
// late:N (the right reply, N ms late), hold (the right reply once a line comes on
// standard input), empty (a fetch, and the clear after it, answered as from an
// empty queue: the blocks are queued after them).
// Queue scenario file: blocks back to back, each a uint32 length and its bytes.
// --measure: every SECONDS, while the measuring engine runs (from the start, until
// command 10; command 9 starts it again), one queue block of steady values for the
// items of the setup last sent (command 6), stamped with the unit's clock (set by
// command 11, else the local time). At most 10 000 blocks wait; then it pauses.
// Log: one line per request received: "cmd N LEN HEX" or "queue N PARAM"; with
// --measure also "setup N items" and "measure N" (the block's record count).
#include "SimMeasure.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <map>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

uint32_t Crc32(const uint8_t* p, size_t n)
{
    if (n == 0)
        return 0;
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

void Put32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}

struct Fault
{
    std::string kind;
    size_t arg = 0;
};

struct Options
{
    std::string address, log, dump;
    std::map<int, Bytes> replies;
    std::map<int, int> statuses;
    std::map<int, Fault> faults, qfaults;
    double measureEvery = 0; // seconds; 0: no measurements of its own
};

struct Conn
{
    int fd = -1;
    bool queue = false;
    bool stalled = false;
    Bytes in;
};

Options opt;
std::map<std::string, Bytes> files;
std::deque<Bytes> blocks;
std::deque<uint32_t> blockCrcs; // computed once at load, as a unit would keep them
bool fetched = false;
bool hidden = false; // the queue looks empty until the next fetch
FILE* logFile = nullptr;
int dumpSeq = 0;

using Clock = std::chrono::steady_clock;
std::vector<SimItem> setupItems;
bool engineOn = true;
bool clockSet = false;
uint64_t clockBase = 0; // the unit's clock as a file time when it was set
Clock::time_point clockSetAt;
Clock::time_point nextMeasure;
constexpr size_t kMaxBlocks = 10000;

Bytes FromHex(const std::string& hex)
{
    Bytes b;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        b.push_back(uint8_t(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return b;
}

bool ReadFile(const std::string& path, Bytes& out)
{
    std::ifstream f(path, std::ios::binary);
    if (!f)
        return false;
    out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return true;
}

void Log(const std::string& line)
{
    if (logFile) {
        std::fprintf(logFile, "%s\n", line.c_str());
        std::fflush(logFile);
    }
}

std::string Hex(const uint8_t* p, size_t n)
{
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n && i < 4096; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

bool TakeFault(std::map<int, Fault>& faults, int command, Fault& fault)
{
    auto it = faults.find(command);
    if (it == faults.end())
        return false;
    fault = it->second;
    faults.erase(it);
    return true;
}

// Sends bytes, or only the first limit of them followed by a close.
bool SendOut(Conn& c, const Bytes& out, size_t limit = SIZE_MAX)
{
    const size_t n = std::min(limit, out.size());
    size_t done = 0;
    while (done < n) {
        const ssize_t s = send(c.fd, out.data() + done, n - done, MSG_NOSIGNAL);
        if (s <= 0)
            return false;
        done += size_t(s);
    }
    return limit == SIZE_MAX;
}

std::string NameFromField(const uint8_t* p, size_t n)
{
    size_t len = 0;
    while (len < n && p[len])
        ++len;
    return std::string(reinterpret_cast<const char*>(p), len);
}

std::string NameFromUtf16(const uint8_t* p, size_t n)
{
    std::string s;
    for (size_t i = 0; i + 1 < n; i += 2)
        s += char(p[i]);
    return s;
}

// The unit's clock now: as set by the service, else the local wall-clock time.
uint64_t UnitNow()
{
    if (clockSet) {
        const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - clockSetAt);
        return clockBase + uint64_t(elapsed.count()) * 10u;
    }
    return LocalFileTimeNow();
}

void TakeSetup(const Bytes& image)
{
    std::string error;
    if (!ReadSetupItems(image, setupItems, error)) {
        setupItems.clear();
        Log("setup unreadable: " + error);
        return;
    }
    Log("setup " + std::to_string(setupItems.size()) + " items");
}

// Queues the measurements that are due; returns the milliseconds to the next.
int MeasureDue()
{
    if (opt.measureEvery <= 0)
        return -1;
    const auto every = std::chrono::microseconds(int64_t(opt.measureEvery * 1e6));
    const Clock::time_point now = Clock::now();
    if (now >= nextMeasure) {
        if (engineOn && !setupItems.empty() && blocks.size() < kMaxBlocks) {
            Bytes block = MakeMeasBlock(setupItems, UnitNow());
            if (!block.empty()) {
                size_t records = 0;
                for (size_t at = 0; at + 4 <= block.size(); at += 4 + U32(block.data() + at))
                    ++records;
                blockCrcs.push_back(Crc32(block.data(), block.size()));
                blocks.push_back(std::move(block));
                Log("measure " + std::to_string(records));
            }
        }
        nextMeasure = now + every;
    }
    return int(std::chrono::duration_cast<std::chrono::milliseconds>(nextMeasure - now).count()) + 1;
}

// Answers one command frame; false closes the connection.
bool HandleCommand(Conn& c, const Bytes& payload, bool crcOk)
{
    if (payload.size() < 4 || !crcOk) {
        Log("cmd bad-frame");
        return false;
    }
    const int command = int(U32(payload.data()));
    const uint8_t* data = payload.data() + 4;
    const size_t n = payload.size() - 4;
    Log("cmd " + std::to_string(command) + " " + std::to_string(n) + " " + Hex(data, n));
    if (!opt.dump.empty()) {
        std::ofstream f(opt.dump + "/cmd" + std::to_string(command) + "_" + std::to_string(dumpSeq++) + ".bin",
                        std::ios::binary);
        f.write(reinterpret_cast<const char*>(data), std::streamsize(n));
    }
    int status = 0;
    Bytes reply;
    switch (command) {
    case 3:
        if (n < 1024)
            status = 1;
        else
            files[NameFromField(data, 1024)] = Bytes(data + 1024, data + n);
        break;
    case 4: {
        auto it = n >= 1024 ? files.find(NameFromField(data, 1024)) : files.end();
        if (it == files.end())
            status = 1;
        else
            reply = it->second;
        break;
    }
    case 6:
        files["<config>"] = Bytes(data, data + n);
        if (opt.measureEvery > 0)
            TakeSetup(files["<config>"]);
        break;
    case 9:
        engineOn = true;
        break;
    case 10:
        engineOn = false;
        break;
    case 11:
        if (n >= 16) {
            // A time the clock cannot hold leaves the clock as it was.
            if (FileTimeOfSystemTime(data, clockBase)) {
                clockSetAt = Clock::now();
                clockSet = true;
            }
        }
        break;
    case 16:
        Put32(reply, 2);
        break;
    case 17:
        Put32(reply, 0);
        break;
    case 25:
        status = files.erase(NameFromUtf16(data, n)) ? 0 : 1;
        break;
    case 26:
        status = files.count(NameFromUtf16(data, n)) ? 0 : 1;
        break;
    case 0: case 1: case 2: case 24:
        break;
    default:
        status = 1;
    }
    if (opt.replies.count(command))
        reply = opt.replies[command];
    if (opt.statuses.count(command))
        status = opt.statuses[command];

    Bytes body;
    Put32(body, uint32_t(status));
    body.insert(body.end(), reply.begin(), reply.end());
    Fault fault;
    const bool faulty = TakeFault(opt.faults, command, fault);
    if (faulty && fault.kind == "short")
        body.resize(2);
    if (faulty && fault.kind == "stall") {
        c.stalled = true;
        return true;
    }
    Bytes out(reinterpret_cast<const uint8_t*>("VELKO_SOCKET"), reinterpret_cast<const uint8_t*>("VELKO_SOCKET") + 12);
    Put32(out, faulty && fault.kind == "huge" ? 0x7FFFFFFFu : uint32_t(body.size()));
    Put32(out, Crc32(body.data(), body.size()) ^ (faulty && fault.kind == "crc" ? 1u : 0u));
    if (faulty && fault.kind == "magic")
        out[0] = 'X';
    out.insert(out.end(), body.begin(), body.end());
    if (faulty && fault.kind == "disconnect")
        return SendOut(c, out, fault.arg);
    return SendOut(c, out);
}

bool HandleQueue(Conn& c, const uint8_t* frame)
{
    uint8_t x = 0;
    for (int i = 0; i < 31; ++i)
        x ^= frame[i];
    const int command = frame[5];
    const uint32_t param = U32(frame + 6);
    if (std::memcmp(frame, "VELKO", 5) != 0 || x != frame[31]) {
        Log("queue bad-frame");
        return false;
    }
    Log("queue " + std::to_string(command) + " " + std::to_string(param));
    Bytes reply(32, 0);
    std::memcpy(reply.data(), "VELKO", 5);
    reply[5] = uint8_t(command);
    const Bytes* data = nullptr; // the block sent behind the reply, not copied
    Fault fault;
    bool faulty = TakeFault(opt.qfaults, command, fault);
    auto put = [&](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            reply[at + i] = uint8_t(v >> (8 * i));
    };
    if (command == 1)
        hidden = faulty && fault.kind == "empty";
    if (command == 1 && !blocks.empty() && !hidden) {
        data = &blocks.front();
        fetched = true;
        put(19, faulty && fault.kind == "huge" ? 60000000u : uint32_t(data->size()));
        put(23, blockCrcs.front() ^ (faulty && fault.kind == "crc" ? 1u : 0u));
    } else if (command == 2) {
        if (fetched && !blocks.empty()) {
            blocks.pop_front();
            blockCrcs.pop_front();
        }
        fetched = false;
        put(19, blocks.empty() || hidden ? 0 : 1);
    } else if (command != 0 && command != 1) {
        reply[18] = 1;
    }
    if (faulty && fault.kind == "status")
        reply[18] = 1;
    if (faulty && fault.kind == "magic")
        reply[0] = 'X';
    x = 0;
    for (int i = 0; i < 31; ++i)
        x ^= reply[i];
    reply[31] = x ^ (faulty && fault.kind == "checkbyte" ? 0x5A : 0);
    if (faulty && fault.kind == "stall") {
        c.stalled = true;
        return true;
    }
    if (faulty && fault.kind == "late") {
        usleep(useconds_t(fault.arg) * 1000);
        faulty = false;
    }
    if (faulty && fault.kind == "hold") {
        char line[256];
        if (read(0, line, sizeof line) <= 0)
            std::exit(0); // input closed: the stand-in ends as it would
        faulty = false;
    }
    // A refused or garbled reply carries no block behind it.
    if (faulty && fault.kind != "crc" && fault.kind != "disconnect")
        data = nullptr;
    if (faulty && fault.kind == "disconnect") {
        Bytes all = reply;
        if (data)
            all.insert(all.end(), data->begin(), data->end());
        return SendOut(c, all, fault.arg);
    }
    return SendOut(c, reply) && (!data || SendOut(c, *data));
}

// Handles the complete requests buffered on a connection; false closes it.
bool Pump(Conn& c)
{
    while (!c.stalled) {
        if (c.queue) {
            if (c.in.size() < 32)
                return true;
            Bytes frame(c.in.begin(), c.in.begin() + 32);
            c.in.erase(c.in.begin(), c.in.begin() + 32);
            if (!HandleQueue(c, frame.data()))
                return false;
            continue;
        }
        if (c.in.size() < 20)
            return true;
        if (std::memcmp(c.in.data(), "VELKO_SOCKET", 12) != 0) {
            Log("cmd bad-magic");
            return false;
        }
        const size_t n = U32(c.in.data() + 12);
        if (c.in.size() < 20 + n)
            return true;
        Bytes payload(c.in.begin() + 20, c.in.begin() + 20 + long(n));
        const bool crcOk = Crc32(payload.data(), n) == U32(c.in.data() + 16);
        c.in.erase(c.in.begin(), c.in.begin() + 20 + long(n));
        if (!HandleCommand(c, payload, crcOk))
            return false;
    }
    return true;
}

int Listen(const std::string& address, uint16_t port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    if (inet_pton(AF_INET, address.c_str(), &a.sin_addr) != 1 || bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        listen(fd, 8) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool SplitKey(const std::string& arg, int& key, std::string& value)
{
    const size_t eq = arg.find('=');
    if (eq == std::string::npos)
        return false;
    key = std::atoi(arg.substr(0, eq).c_str());
    value = arg.substr(eq + 1);
    return true;
}

Fault ParseFault(const std::string& text)
{
    Fault f;
    const size_t colon = text.find(':');
    f.kind = text.substr(0, colon);
    if (colon != std::string::npos)
        f.arg = std::strtoul(text.c_str() + colon + 1, nullptr, 10);
    return f;
}

// Every switch in a line: what --help prints, and a wrong switch to the error output.
const char* const kUsage =
    "usage: unitsim --address A [switches]\n"
    "Stands in for an online unit: commands on A:37160, its data queue on A:37161. Prints\n"
    "\"ready\" once both listen (\"busy\" and exit 2 when they cannot) and ends when its\n"
    "standard input closes. CMD is a command number; the switches with CMD=... repeat.\n"
    "  --address A             the address to listen on (one loopback address per unit)\n"
    "  --measure SECONDS       measures by itself: every SECONDS one queue block of steady values\n"
    "                          for the setup last sent (command 6) while its engine runs\n"
    "  --log PATH              appends a line per request to PATH (\"cmd N LEN HEX\", \"queue N PARAM\")\n"
    "  --dump DIR              writes the payload of every command to DIR/cmdN_SEQ.bin\n"
    "  --queue PATH            queue blocks from a scenario file: each a uint32 length and its bytes\n"
    "  --file NAME=LOCALPATH   the unit holds a file NAME with the bytes of LOCALPATH\n"
    "  --reply CMD=HEX         command CMD answers with the bytes HEX\n"
    "  --reply-file CMD=PATH   command CMD answers with the bytes of PATH\n"
    "  --status CMD=S          command CMD answers with the status S\n"
    "  --fault CMD=KIND[:N]    command CMD fails once: disconnect:N, magic, crc, short, stall, huge\n"
    "  --qfault CMD=KIND[:N]   queue request CMD fails once: checkbyte, magic, status, disconnect:N,\n"
    "                          stall, crc, huge, late:N, hold (until a line on standard input), empty\n"
    "  --help                  prints this text\n";

// The switches into opt, the queue and the files. -1 to go on; else the exit
// code: 0 after --help, 2 for a wrong switch or no address, 3 for a file that
// cannot be read.
int ParseSwitches(int argc, char** argv)
{
    const auto wrong = [](const std::string& what) {
        std::fprintf(stderr, "unitsim: %s\n%s", what.c_str(), kUsage);
        return 2;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        static const char* const kWithValue[] = {"--address", "--log",     "--dump",       "--measure",
                                                 "--queue",   "--file",    "--reply",      "--reply-file",
                                                 "--status",  "--fault",   "--qfault"};
        if (std::find(std::begin(kWithValue), std::end(kWithValue), name) == std::end(kWithValue))
            return wrong("unknown switch " + name);
        if (i + 1 >= argc)
            return wrong(name + " needs a value");
        const std::string value = argv[++i];
        int key = 0;
        std::string rest;
        if (name == "--address")
            opt.address = value;
        else if (name == "--log")
            opt.log = value;
        else if (name == "--dump")
            opt.dump = value;
        else if (name == "--measure")
            opt.measureEvery = std::atof(value.c_str());
        else if (name == "--queue") {
            Bytes all;
            if (!ReadFile(value, all))
                return 3;
            for (size_t at = 0; at + 4 <= all.size();) {
                const size_t n = U32(all.data() + at);
                if (at + 4 + n > all.size())
                    return 3;
                blocks.emplace_back(all.begin() + long(at + 4), all.begin() + long(at + 4 + n));
                blockCrcs.push_back(Crc32(blocks.back().data(), blocks.back().size()));
                at += 4 + n;
            }
        } else if (name == "--file") {
            const size_t eq = value.find('=');
            Bytes content;
            if (eq == std::string::npos || !ReadFile(value.substr(eq + 1), content))
                return 3;
            files[value.substr(0, eq)] = content;
        } else if (!SplitKey(value, key, rest)) {
            return wrong(name + " takes CMD=VALUE, not " + value);
        } else if (name == "--reply") {
            opt.replies[key] = FromHex(rest);
        } else if (name == "--reply-file") {
            if (!ReadFile(rest, opt.replies[key]))
                return 3;
        } else if (name == "--status") {
            opt.statuses[key] = std::atoi(rest.c_str());
        } else if (name == "--fault") {
            opt.faults[key] = ParseFault(rest);
        } else {
            opt.qfaults[key] = ParseFault(rest);
        }
    }
    // Without an address there is nothing to listen on: "busy" would mislead.
    if (opt.address.empty())
        return wrong("no --address given");
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    if (const int code = ParseSwitches(argc, argv); code >= 0)
        return code;
    if (!opt.log.empty())
        logFile = std::fopen(opt.log.c_str(), "a");
    const int lc = Listen(opt.address, 37160);
    const int lq = Listen(opt.address, 37161);
    if (lc < 0 || lq < 0) {
        std::printf("busy\n");
        std::fflush(stdout);
        return 2;
    }
    std::printf("ready\n");
    std::fflush(stdout);

    std::vector<Conn> conns;
    for (;;) {
        std::vector<pollfd> fds{{0, POLLIN, 0}, {lc, POLLIN, 0}, {lq, POLLIN, 0}};
        for (const Conn& c : conns)
            fds.push_back({c.fd, POLLIN, 0});
        const int wait = MeasureDue();
        if (poll(fds.data(), fds.size(), wait) < 0) {
            if (errno == EINTR)
                continue;
            return 1;
        }
        if (fds[0].revents) {
            char b[256];
            if (read(0, b, sizeof b) <= 0)
                return 0;
        }
        for (int l = 1; l <= 2; ++l) {
            if (fds[l].revents & POLLIN) {
                Conn c;
                c.fd = accept4(fds[l].fd, nullptr, nullptr, SOCK_CLOEXEC);
                c.queue = l == 2;
                if (c.fd >= 0)
                    conns.push_back(c);
            }
        }
        for (size_t i = 3; i < fds.size(); ++i) {
            if (!fds[i].revents)
                continue;
            Conn& c = conns[i - 3];
            uint8_t b[65536];
            const ssize_t got = recv(c.fd, b, sizeof b, 0);
            bool keep = got > 0;
            if (keep) {
                c.in.insert(c.in.end(), b, b + got);
                keep = Pump(c);
            }
            if (!keep) {
                close(c.fd);
                c.fd = -1;
            }
        }
        std::erase_if(conns, [](const Conn& c) { return c.fd < 0; });
    }
}
