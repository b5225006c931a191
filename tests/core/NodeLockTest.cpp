// The lock that keeps two programs of the tool off one box: a second holder
// is told the node is busy until the first lets go.
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>

#include "link/NodeLock.h"

using zevir::NodeLock;

TEST(NodeLockTest, ASecondHolderIsBusyUntilTheFirstLetsGo)
{
    QTemporaryDir dir;
    const std::string node = dir.filePath(QStringLiteral("hidraw3")).toStdString();
    QFile file(QString::fromStdString(node));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    NodeLock first;
    ASSERT_EQ(first.Take(node), NodeLock::Result::Taken);
    EXPECT_TRUE(first.held());
    NodeLock second;
    EXPECT_EQ(second.Take(node), NodeLock::Result::Busy);
    EXPECT_FALSE(second.held());

    // Moving the lock keeps it held; dropping it frees the node.
    NodeLock moved = std::move(first);
    EXPECT_FALSE(first.held());
    EXPECT_EQ(second.Take(node), NodeLock::Result::Busy);
    moved = NodeLock();
    EXPECT_EQ(second.Take(node), NodeLock::Result::Taken);
}

TEST(NodeLockTest, ANodeThatCannotBeOpenedIsNotLocked)
{
    NodeLock lock;
    EXPECT_EQ(lock.Take("/nonexistent/hidraw9"), NodeLock::Result::Unavailable);
    EXPECT_FALSE(lock.held());
}
