#pragma once
// Removing customers with what becomes of their sales slips.
//
// DeleteCustomerWithSlips deletes one customer after its settled slips were moved to the
// shop customer (method 0) or to another customer (1), deleted (2) or left alone (3). The
// slip step and the deletion are one transaction: when either fails nothing has changed.
// Method 1 refuses a target that is the shop customer (number below 1) or the customer
// being deleted; method 2 deletes the customer only when at least one slip went.
//
// DeleteCustomersOfSelection is the bulk deletion: the slips of every selected customer go
// to the shop customer, the selected rows are copied into a backup table of the data folder,
// and every customer is deleted as DeleteCustomer deletes one (archive copy, relations,
// memos, techniques, categories, points, prepaid rows, photos), all in one transaction;
// Customer.db is packed and the photo files removed after the commit. The backup table
// keeps its rows for good (the work-table prefix "~" would make it a table of this
// connection only), so its name is "deleted_customer_" + yyyymmdd_hhnnss, with "_2", "_3"
// ... when a table of that name already exists.

#include <QString>
#include <QStringList>

class TCustomer;
class TCustomerList;

enum TCustomerSlipMethod : int {
  smToShopCustomer = 0,
  smToCustomer = 1,
  smDeleteSlips = 2,
  smKeepSlips = 3,
};

// True when the customer was deleted. Error: the Japanese message of a refusal or failure
// (the engine's text goes to the error log).
bool DeleteCustomerWithSlips(TCustomer* customer, int method, const TCustomer* target, QString& error);

// The customers the statement selects (their rows as SearchCustomers read them) are
// deleted; gives their number, or raises (nothing changed) on a failure. BackupTable
// receives the name of the backup table.
int DeleteCustomersOfSelection(const QStringList& searchSQL, TCustomerList* customers,
                               const TCustomer* shopCustomer, QString& backupTable);

// The backup table name for the time, unique in the data folder.
QString DeletedCustomerBackupName(double now);
