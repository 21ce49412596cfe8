#include "app/ProcessEntry.h"

int main(int argc, char* argv[])
{
    return ploxen::ProcessEntry::run(argc, argv);
}
