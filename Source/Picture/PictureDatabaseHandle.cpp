#include "PictureDatabaseHandle.h"

#include "TavrinRIPLib/IPictureDatabase.h"

#include <new>

void end_picture_database(IPictureDatabase* database)
{
    if (!database)
        return;
    if (!database->dispose_database())
        delete database;
}

picture_database::picture_database(const picture_database& other)
    : holder(other.holder), attached(other.attached), owner(other.owner)
{
    if (holder)
        ++holder->use_count;
}

picture_database& picture_database::operator=(const picture_database& other)
{
    if (this == &other)
        return *this;
    if (other.holder)
        ++other.holder->use_count;
    release();
    holder = other.holder;
    attached = other.attached;
    owner = other.owner;
    return *this;
}

bool picture_database::adopt(IPictureDatabase* database, picture* newOwner)
{
    release();
    auto* made = new (std::nothrow) picture_database_holder{database, 1};
    if (!made)
    {
        end_picture_database(database);
        return false;
    }
    holder = made;
    attached = 1;
    owner = newOwner;
    return true;
}

void picture_database::release()
{
    if (!holder)
        return;
    if (--holder->use_count <= 0)
    {
        end_picture_database(holder->database);
        holder->database = nullptr;
        delete holder;
    }
    holder = nullptr;
    attached = 0;
}
