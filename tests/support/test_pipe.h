#pragma once
// A pipe whose ends do not block, closed with the test: data, or a hang-up, for
// the descriptor that a watch or the event loop looks at.
#include <gtest/gtest.h>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

struct TPipe {
    int Read = -1, Write = -1;
    TPipe()
    {
        int fds[2];
        if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) return;
        Read = fds[0];
        Write = fds[1];
    }
    ~TPipe()
    {
        CloseWrite();
        if (Read >= 0) ::close(Read);
    }
    TPipe(const TPipe&) = delete;
    TPipe& operator=(const TPipe&) = delete;
    void Send(const char* Text) { ASSERT_EQ(::write(Write, Text, strlen(Text)), ssize_t(strlen(Text))); }
    void CloseWrite()
    {
        if (Write >= 0) ::close(Write);
        Write = -1;
    }
};
