// A picture's hold on one of its tiled planes: a shared holder {database,
// use count}; copying a handle raises the count, releasing lowers it, and
// the last release ends the database and frees the holder.
#pragma once

#include <cstdint>

class IPictureDatabase;
class picture;

struct picture_database_holder
{
    IPictureDatabase* database;
    int32_t use_count;
};

class picture_database
{
public:
    picture_database() = default;
    picture_database(const picture_database& other);
    picture_database& operator=(const picture_database& other);
    ~picture_database() { release(); }

    // Holds a newly made database (use count 1). False when the holder
    // cannot be allocated; the database is ended then and nothing is held.
    bool adopt(IPictureDatabase* database, picture* owner);
    // Lets go; the last holder ends the database. Afterwards nothing is held.
    void release();
    // A database is held, exists and was attached.
    bool present() const { return holder && holder->database && attached; }
    IPictureDatabase* database() const { return holder ? holder->database : nullptr; }
    int32_t use_count() const { return holder ? holder->use_count : 0; }

    picture_database_holder* holder = nullptr;
    uint8_t attached = 0;
    picture* owner = nullptr;
};

// Ends a database that no holder keeps: disposed when it was set up, freed
// as it is when its set-up failed (it holds no tiles then).
void end_picture_database(IPictureDatabase* database);
