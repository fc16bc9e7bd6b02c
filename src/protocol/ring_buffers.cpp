/*
 * Returns the four ring indexes and the held departure report count to 0.
 */
#include "protocol/ring_buffers.h"

void ResetSocketBuffers()
{
    g_nRecvRead = 0;
    g_nRecvWrite = 0;
    g_nSendRead = 0;
    g_nSendWrite = 0;
    g_nHeldLeave = 0;
}
