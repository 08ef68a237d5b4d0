// The intrusive circular list every older module keeps its members in, its
// handle-based twin, word fills and small text and bit utilities.
#pragma once

#include <cstdint>

// Two links placed as the first two words of every element and of the head.
// An empty list is a head linked to itself; the list owns nothing.
struct queue
{
    queue* next;
    queue* prev;
};

// The same links in a relocatable block; the links are handles.
struct h_queue
{
    h_queue** next;
    h_queue** prev;
};

queue* initqueue(queue* head);
void insqueue(queue* at, queue* element);
void insqueue(void* at, void* element);
void remqueue(queue* element);
void remqueue(void* element);
// 1 for a null head, a head linked to itself, or a zeroed head.
int emptyqueue(queue* head);
int countqueue(queue* head);
void invertqueue(queue* head);
// Exchanges the contents of two lists, each head staying where it is; a
// head never initialised counts as empty and is initialised.
void exchangequeue(queue* a, queue* b);

// Orders the elements of head's list by comparison (negative, zero or
// positive as the first argument sorts before, with or after the second): a
// stable bottom-up merge sort, so on a tie the element that came first stays
// first. head is left as an empty list and dest becomes the head of the
// sorted list (dest may be head itself).
typedef int (*queue_comparison)(queue* a, queue* b);
void queue_mergesort(queue* head, queue_comparison comparison, queue* dest);

void h_initqueue(h_queue** h);
void h_insqueue(void* at, void* element);
void h_remqueue(void* element);
int h_emptyqueue(h_queue** h);
int h_countqueue(h_queue** h);

// Fill count 32-bit words at p with value.
void filllong(void* p, unsigned long count, long value);
void longfilllong(void* p, long count, long value);
void eng_filllong(void* p, unsigned short count, int value);

short texttoint(const char* s);
char* inttotext(char* out, short v);
char* cpystr(char* dst, const char* src);
int cmpbuf(const char* a, const char* b, short n);
void upper(char* s, short n);
void lower(char* s, short n);
short scnstr(const char* s, char ch);
short rotate(unsigned short v, short n);

// The double-click interval in ticks.
int32_t GetDoubleTime();
