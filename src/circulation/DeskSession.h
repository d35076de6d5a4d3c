#pragma once

// The log-in switches the desks read from the log-in form.
namespace circulation::Session {

// 一对一: 1 judges a book by 在馆状态, anything else by 馆内剩余.
int oneToOne();
// 还书: 1 lists all of a reader's loans at the return desk, 0 adds the
// scanned books' loans one by one.
int returnMode();

} // namespace circulation::Session
