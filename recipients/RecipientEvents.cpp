/*
 * One shared hub for these signals, created on first use and kept for the program's life.
 */
#include "RecipientEvents.h"

RecipientEvents& RecipientEvents::instance()
{
    static RecipientEvents events;
    return events;
}
