/*
 * Holds the expected schema of the database tables as plain data: a table name, its key and its
 * columns with their types. The entries are written out as literals, not computed from the
 * program's own definitions, so a test comparing the two notices a change on either side. The
 * array is private to this translation unit, and other code reaches it through ExpectedTables. A
 * deliberate change to a table's schema therefore needs the matching edit here.
 */
#include "CatalogueExpectations.h"

namespace {

const TExpectedTable Expected[] = {
    {"Reserved.db", "ShopID;ReservedID",
     "ShopID S, ReservedID S, Status S, Date D, Time T, AcceptStaffID S, CustomerID I, FamilyName A20, "
     "FirstName A20, KanaFamilyName A20, KanaFirstName A20, Sexuality S, Tel A20, Minutes S, VisitTypes S, "
     "Categories S, AcceptDate D, Memo A200"},
    {"Resev_Mn.db", "ShopID;ReservedID;No",
     "ShopID S, ReservedID I, No S, Status S, LargeCategoryID S, CategoryID S, VisitTypeID S, TechID S, "
     "Price $, Minutes I, Date D"},
    {"Resev_V.db", "ShopID;ReservedID;VisitTypeID",
     "ShopID S, ReservedID I, VisitTypeID S, Status S, Date D, StaffID S, NamedStaffID S, Minutes S"},
    {"Resev_Gr.db", "GroupID;StaffID", "GroupID S, StaffID S, Caption A60, Status S"},
    {"Staff_Rs.db", "StaffID", "StaffID S, MaxCount S"},
    {"Schedule_Staff.db", "Date;ShopID;StaffID",
     "Date D, ShopID S, StaffID S, Status S, Shift S, InTime T, OutTime T, Memo A100"},
    {"D_Staff_V.db", "Date;StaffID;ItemID",
     "Date D, StaffID S, ItemID S, Value_Integer I, Value_Float N, Value_String A40, Value_Bool L"},
    {"D_Items.db", "ItemID", "ItemID S, Category S, Caption A60, Status S, DataType S"},
    {"D_Item_G.db", "GroupID;ItemID", "GroupID S, ItemID S, Caption A60, Status S"},
    {"D_Visit.db", "ShopID;Date;VisitTypeID",
     "ShopID S, Date D, VisitTypeID S, Count_Staff N, Count_Stylist N, Count_Assistant N"},
    {"Coin_Cnt.db", "ShopID;Date",
     "ShopID S, Date D, CoinType_00 S, CoinType_01 S, CoinType_02 S, CoinType_03 S, CoinType_04 S, "
     "CoinType_05 S, CoinType_06 S, CoinType_07 S, CoinType_08 S, CoinType_09 S, CoinType_10 S, CoinType_11 "
     "S, CoinType_12 S, CoinType_13 S, CoinType_14 S, CoinType_15 S"},
    {"Cost.db", "ShopID;SerialNo",
     "ShopID S, SerialNo I, CostType S, Date D, Time T, Price $, CostKindID S, StaffID S, Memo A100"},
    {"CostKind.db", "CostKindID", "CostKindID S, Category S, Caption A60, Status S"},
    {"Cost_Office.db", "ShopID;Y;M;CostKindID",
     "ShopID S, Y S, M S, CostKindID S, YM I, Caption A50, CostType S, Price $, Memo A100"},
    {"IncomeStatement.db", "ShopID;Y;M",
     "ShopID S, Y S, M S, YM I, Caption A100, Status S, TermStart D, TermEnd D, CostShop $, CostOffice $, "
     "CostTotal $, TechSales $, ItemSales $, TotalSales $, Profit $, TaxType S, TaxRate N, Memo A200, "
     "LastUpdate @"},
    {"Monthly_Setting.db", "ShopID;Year;Month",
     "ShopID S, Year S, Month S, YearMonth I, TaxType S, TaxRate N, OpenDays S"},
    {"Ranking_Shop.db", "Date;ShopID",
     "Date D, ShopID S, YM I, TaxType S, TaxRate N, 店舗名 A40, 技術売上 $, 店販売上 $, 総売上 $, スタッフ数 "
     "N, 一人技術売上 $, 一人総売上 $, 新規客数 I, 再来客数 I, 固定客数 I, 店舗客数 I, 総客数 I, 指名客数 I, "
     "紹介客数 I, 新規売上 $, 再来売上 $, 固定売上 $, 店舗客売上 $, 指名売上 $, 紹介売上 $, 技術客数 I, "
     "客単価 $, 新規再来率 N, 再来固定率 N, 固定再来率 N, 技術AP件数 I, 技術AP売上 $, 店販AP件数 I, "
     "店販AP売上 $, 備考 A100"},
    {"Ranking_Staff.db", "Date;ShopID;StaffID",
     "Date D, ShopID S, StaffID I, YM I, TaxType S, TaxRate N, 担当者名 A40, 店舗名 A40, ランク A40, "
     "技術売上 $, 店販売上 $, 総売上 $, 作業売上 $, 作業ポイント N, 新規客数 I, 再来客数 I, 固定客数 I, "
     "店舗客数 I, 総客数 I, 指名客数 I, 紹介客数 I, 新規売上 $, 再来売上 $, 固定売上 $, 店舗客売上 $, "
     "指名売上 $, 紹介売上 $, 技術客数 I, 客単価 $, 新規再来率 N, 再来固定率 N, 固定再来率 N, 技術AP件数 I, "
     "技術AP売上 $, 店販AP件数 I, 店販AP売上 $, 備考 A100"},
    {"Customer_Relation.db", "ShopID;CustomerID;DestCustomerShopID;DestCustomerID;ExCode",
     "ShopID S, CustomerID I, DestCustomerShopID S, DestCustomerID I, ExCode S, RelationType S, AutoCaption "
     "L, Caption A30, Memo A60, LastUpdate D"},
    {"Customer_Photo.db", "ShopID;CustomerID;No",
     "ShopID S, CustomerID I, No I, SlipShopID S, SlipID I, Status S, FolderName A100, FileName A100, Memo "
     "A100, PhotoDate D, LastUpdate D"},
    {"Photo_C.db", "ShopID;CustomerID;No",
     "ShopID S, CustomerID I, No S, Date D, FolderName A20, FileName A20"},
    {"Photo_S.db", "ShopID;SlipID", "ShopID S, SlipID I, CustomerID I, Date D, FolderName A20, FileName A20"},
    {"Customer_Tech.db", "ShopID;CustomerID;TechID", "ShopID S, CustomerID I, TechID S, Memo A60"},
    {"Customer_Next.db", "ShopID;CustomerID;InputShopID;No",
     "ShopID S, CustomerID I, InputShopID S, No I, Status S, Category S, Visible L, ImageIndex S, "
     "MethodOnNextTime S, Caption A200, Importance S, Priority S, RegisterDate D, EnabledLimit L, LimitDate "
     "D, Completed L, CompletedDate D, NextSlipShopID S, NextSlipID I, SpecialKey A40, LastUpdate D"},
    {"Customer_DeadAddress.db", "ShopID;CustomerID;MailNo;No",
     "ShopID S, CustomerID I, MailNo S, No I, Method S, Date D, Email A100"},
    {"Customer_Category.db", "ShopID;CustomerID;StartDate",
     "ShopID S, CustomerID I, StartDate D, EndDate D, CountCategoryID S, SalesCategoryID S, CustomerKey A20, "
     "ModifiedDate D, Status S, Memo A100"},
    {"Customer_Backup.db", "CustomerID;ShopID;No",
     "CustomerID I, ShopID S, No I, FamilyName A20, FirstName A20, KanaFamilyName A20, KanaFirstName A20, "
     "Sexuality S, PostNo1 A3, PostNo2 A4, Address1 A60, Address2 A60, Tel1 A20, Tel2 A20, FAX A20, Email1 "
     "A60, Email2 A60, MailType1 S, MailType2 S, Birthday D, BloodType S, Married L, AreaID S, JobID S, "
     "ReasonID S, DMTypeID S, HairStyleID S, PermaStyleID S, ColorStyleID S, IntroducedType S, "
     "IntroducedShopID S, IntroducedCustomerID I, IntroducedStaffID S, LastShopID S, Memo M60, GenerationID "
     "S, IntroducedRelationID S, RegisterDate D, LastDate D, AddressBarcode A30, IsMailCustomer L, "
     "DisabledEmailDM L, DisabledLetterDM L, LastUpdate D, CustomerKey A20, Tel1ID A20, Tel2ID A20, "
     "DefaultPhotoID S, FrontPhotoID S, SidePhotoID S, BackPhotoID S, MemberTypeID S, HomeStateID S, Hobby1 "
     "S, Hobby2 S, Hobby3 S, AccessMethodID S, DistanceID S, RankID S, iArea S, Latitude N, Longitude N, "
     "Distance N, NearestStationID S, ABCGenerationID S, AvgCycle S"},
    {"Generation.db", "GenerationID",
     "GenerationID S, Category S, Caption A60, Status S, StartAge S, EndAge S"},
    {"Generation_ABC.db", "GenerationID", "GenerationID S, SortIndex S, Category S, Caption A60, Status S"},
    {"Relation.db", "RelationID", "RelationID S, Category S, Caption A60, Status S"},
    {"Customer_Rank.db", "CustomerRankID",
     "CustomerRankID S, Category S, SortIndex S, Status S, Caption A20"},
    {"Regular_Tech.db", "TechID", "TechID S, SortIndex S, Category S, Caption A60, Status S"},
    {"AccessMethod.db", "AccessMethodID", "AccessMethodID S, SortIndex S, Category S, Status S, Caption A60"},
    {"Hobby.db", "HobbyID", "HobbyID S, SortIndex S, Category S, Caption A60, Status S"},
    {"CreditKind.db", "CreditKindID", "CreditKindID S, SortIndex S, Category S, Caption A60, Status S"},
    {"MemberType.db", "MemberTypeID", "MemberTypeID S, SortIndex S, Category S, Caption A60, Status S"},
    {"Slip_Ms.db", "ShopID;SlipID;ItemType;No;StaffNo",
     "ShopID S, SlipID I, ItemType S, No S, StaffNo S, StaffCount S, MenuID I, MenuSales $, Rate N, StaffID "
     "S, StaffSales $, Date D"},
    {"_Slip_Ms.db", "ShopID;SlipID;ItemType;No;StaffNo",
     "ShopID S, SlipID I, ItemType S, No S, StaffNo S, StaffCount S, MenuID I, MenuSales $, Rate N, StaffID "
     "S, StaffSales $, Date D"},
    {"Slip_TD.db", "ShopID;SlipID;CategoryID;Option;TechDetailID",
     "ShopID S, SlipID I, CategoryID S, Option S, TechDetailID S, PlaceID S, StyleID S, ToolID S, Value I, "
     "StaffID S, Memo A200, Date D"},
    {"_Slip_TD.db", "ShopID;SlipID;CategoryID;Option;TechDetailID",
     "ShopID S, SlipID I, CategoryID S, Option S, TechDetailID S, PlaceID S, StyleID S, ToolID S, Value I, "
     "StaffID S, Memo A200, Date D"},
    {"Slip_Log.db", "ShopID;SlipID;No",
     "ShopID S, SlipID I, No S, Status S, UpdateTime @, LogVersion S, Source M, Dest M"},
    {"Menu_Prepaid.db", "PrepaidID",
     "PrepaidID S, Status S, VisitTypeID S, CategoryID S, Caption A100, ItemType S, Price $, PerPrice $, "
     "PerMenuID I, LimitPrice $, LimitCount S, LimitDateType S, LimitDate D, Memo A100"},
    {"Prepaid.db", "ShopID;PrepaidNo",
     "ShopID S, PrepaidNo S, PrepaidID S, Status S, CustomerShopID S, CustomerID I, Date D, StartDate D, "
     "LostDate D, LimitPrice $, UsedPrice $, Sales $, SalesWithoutTax $, SalesWithTax $, Tax $, TaxType S, "
     "TaxRate N, CustomerKey A20, PrepaidKey A20, LastUpdate D"},
    {"Customer_Prepaid.db", "ShopID;PrepaidID;No",
     "ShopID S, PrepaidID I, No I, PrepaidType S, Status S, ItemType S, MenuID I, MenuName A40, PrepaidKey "
     "A20, SlipID I, CustomerShopID S, CustomerID I, CustomerKey A20, CustomerName A40, Date D, ExpireDate "
     "D, PrepaidStyle S, MaxValue I, UsedValue I, LastUsed D, SalesWithoutTax $, SalesWithTax $, Tax $, "
     "TaxType S, TaxRate N, LastUpdate D"},
    {"TD_Cate.db", "CategoryID",
     "CategoryID S, Caption A60, UseLiquid L, UseWait L, UseRod L, UseMemo L, UseCutStyle L, "
     "DefCategoryOfLiquid S"},
    {"HeadPlace.db", "ShopID;HeadPlaceID", "ShopID S, HeadPlaceID S, Caption A10, Status S"},
    {"TD_Style.db", "ShopID;StyleID", "ShopID S, StyleID S, CategoryID S, Caption A60, Status S"},
    {"TD_Rod.db", "ShopID;RodID", "ShopID S, RodID S, CategoryID S, Caption A60, Status S"},
    {"TD_Wait.db", "ShopID;WaitID", "ShopID S, WaitID S, CategoryID S, Caption A60, Status S"},
    {"TD_Memo.db", "ShopID;MemoID", "ShopID S, MemoID S, CategoryID S, Caption A60, Status S"},
    {"Log_Send.db", "ShopID;LogID",
     "ShopID S, LogID I, Date D, Time T, Status S, Kind S, FileName A60, StartDate D, EndDate D, Detail "
     "M100"},
    {"Log_Recv.db", "ShopID;LogID",
     "ShopID S, LogID I, Date D, Time T, Status S, Kind S, FileName A60, StartDate D, EndDate D, Detail "
     "M100"},
    {"SummaryMailLog.db", "ShopID;MailID",
     "ShopID S, MailID I, Time @, Subject A60, To A100, SummaryDate D, Body M200"},
    {"OrderMailLog.db", "ShopID;OrderID;MailID",
     "ShopID S, OrderID I, MailID S, Status S, Date D, SupplierID S, MailType S, SendTime @, Subject A60, To "
     "A100, Body M200, SMTPLog M200"},
    {"Shop_V.db", "ShopID;VisitTypeID", "ShopID S, VisitTypeID S"},
    {"Menu_TS.db", "ShopID;TechID", "ShopID S, TechID S, SortIndex S, Status S, Price $, Minutes S"},
    {"Menu_IS.db", "ShopID;ItemID",
     "ShopID S, ItemID S, SortIndex S, Status S, Price $, Cost $, SupplierID S, ForSale L, ForInner L, "
     "WarningCount S"},
    {"Shop_Ex.db", "ShopID",
     "ShopID S, CompanyID S, HolidayDefs M128, SUN_Open T, SUN_Close T, MON_Open T, MON_Close T, TUE_Open T, "
     "TUE_Close T, WED_Open T, WED_Close T, THU_Open T, THU_Close T, FRI_Open T, FRI_Close T, SAT_Open T, "
     "SAT_Close T, Rogo G, LastUpdate D"},
    {"Discount.db", "ShopID;DiscountID",
     "ShopID S, DiscountID S, Status S, Caption A60, DataType S, Data M128"},
    {"Menu_Set.db", "SetMenuID;No",
     "SetMenuID S, No S, Status S, Caption A60, ItemType S, MenuID S, Price $"},
    {"Staff_Shop.db", "StaffID;ShopID", "StaffID S, ShopID S"},
    {"Staff_Manager.db", "StaffID;ShopID", "StaffID S, ShopID S, Priority S"},
    {"Staff_Captain.db", "StaffID;ShopID", "StaffID S, ShopID S, Priority S"},
    {"Staff_PW.db", "StaffID;ShopID;Kind",
     "StaffID S, ShopID S, Kind S, Enabled L, PasswordType S, Password A200, Salt A20"},
    {"Distribute_Def.db", "StaffCount;No", "StaffCount S, No S, Rate N"},
    {"Work_Gr.db", "GroupID;WorkID", "GroupID S, WorkID S, Caption A60, Status S"},
    {"Maker.DB", "MakerID",
     "MakerID S, Status S, Category S, CompanyName A60, KanaCompanyName A60, PostNo1 A3, PostNo2 A4, "
     "Address1 A60, Address2 A60, Tel1 A20, Tel2 A20, FAX A20, Email A60, Person1 A40, Person2 A40, Memo "
     "A100"},
    {"Location.db", "LocationID", "LocationID S, Category S, Caption A10, Status S"},
    {"SalesRange.db", "SalesRangeID",
     "SalesRangeID S, Caption A20, Category S, SortIndex S, Status S, MinSales $, MaxSales $"},
    {"Cate_Sales.db", "ShopID;CategoryID",
     "ShopID S, CategoryID S, Caption A40, Status S, MinValue I, MaxValue I"},
    {"Cate_Count.db", "ShopID;CategoryID",
     "ShopID S, CategoryID S, Caption A40, Status S, MinValue I, MaxValue I"},
    {"Target.db", "Year;Month;OwnerType;OwnerID;ItemID",
     "Year S, Month S, OwnerType S, OwnerID S, ItemID S, Status S, DataType S, LastUpdate D, Value_Integer "
     "I, Value_Currency $, Value_Float N, Value_String A100"},
    {"Tg_Visit_Wq.db", "ShopID;Year;Month;VisitTypeID",
     "ShopID S, Year S, Month S, VisitTypeID S, TechSalesWithoutTax $, ItemSalesWithoutTax $, CustomerCount "
     "S"},
    {"M_Shop_Wq.db", "ShopID;Year;Month", "ShopID S, Year S, Month S, Enabled L, OpenDays S, StaffCount S"},
    {"Cate_Est.db", "CategoryID", "CategoryID S, Caption A60, Status S"},
    {"Est_Item.db", "EstimationID", "EstimationID S, CategoryID S, Caption A200, Status S"},
    {"Est_Tmp.db", "TemplateID;No",
     "TemplateID S, No S, Caption A60, CategoryID S, EstimationID S, Status S, Memo A200, ValueType S, "
     "MinValue I, MaxValue I, ValueList A200"},
    {"Est_Res.db", "ResultID;WriterID;TargetID;TemplateID;No",
     "ResultID I, WriterID S, TargetID S, TemplateID S, No S, EstimationID S, Value S, ResultType S, ShopID "
     "S, Date D, Status S, Memo A200"},
    {"GVX_GroupSystemTarget.db", "Year;Month;ShopID",
     "Year S, Month S, ShopID S, LastUpdate @, Status S, XMLVersion S, Data M200"},
    {"Avg_National.db", "Year;Month;LocationID",
     "Year S, Month S, LocationID S, LastUpdate @, Status S, CustomerCount_New S, CustomerCount_Ret S, "
     "CustomerCount_Fix S, CustomerCount_All S, TechSales $, ItemSales $, TotalSales $, SalesPerCustomer $, "
     "PerHead_TechSales $, PerHead_TotalSales $, PerHead_Count N, ReturnRate_New N, ReturnRate_Ret N, "
     "ReturnRate_Fix N, ReturnRate_ALL N, TechRate_Cut N, TechRate_Color N, TechRate_Perm N, TechRate_PandC "
     "N, TechRate_Treatment N, TechRate_Straight N, Rate_NewCustomer N, Rate_ItemSales N, Rate_Approach N, "
     "Rate_Profit N"},
    {"Salary_Project.db", "ProjectID",
     "ProjectID I, Year S, Month S, CompanyID S, Caption A60, Status S, Memo M100"},
    {"Salary_Slip.db", "ProjectID;StaffID",
     "ProjectID I, StaffID S, Year S, Month S, ShopID S, Status S, TemplateID S, XMLVersion S, Data M200"},
    {"Salary_Template.db", "TemplateID", "TemplateID S, Status S, Caption A60, XMLVersion S, Data M200"},
    {"Salary_TemplateRow.db", "RowID",
     "RowID S, Status S, RowType S, ValueType S, Caption A60, CalcType S, XMLVersion S, Data M200"},
    {"Salary_StaffDef.db", "StaffID",
     "StaffID S, SalaryEnabled L, TemplateID S, DefaultEnabled L, XMLVersion S, DefaultData M200"},
    {"Salary_Score.db", "ProjectID;EndOfTerm",
     "ProjectID I, EndOfTerm S, Fixed L, Year S, Month S, StartDate D, EndDate D, LastUpdate @, Status S, "
     "XMLVersion S, Data M200"},
    {"Salary_Simulation.db", "ProjectID",
     "ProjectID I, Year S, Month S, CompanyID S, Caption A60, Status S, Memo M100"},
    {"Salary_Sim_Slip.db", "ProjectID;StaffID",
     "ProjectID I, StaffID S, Year S, Month S, ShopID S, Status S, TemplateID S, XMLVersion S, Data M200"},
    {"Mail_Box.db", "ShopID;MessageID",
     "ShopID S, MessageID A100, From A200, To A200, CustomerShopID S, CustomerID I, CustomerName A50, "
     "CustomerKey A50, Status S, ReplyStatus S, Priority S, FolderID A100, ReceiveTime @, ContentType A100, "
     "ReferenceID A100, Size I, Kind S, Subject A200, Body M200, Header M200, AttachFiles M100"},
    {"Mail_Folder.db", "ShopID;FolderID",
     "ShopID S, FolderID A100, Caption A100, ParentID A100, Level S, IconIndex S, SpecialKey A100"},
    {"Mail_Adr.db", "ShopID;AddressID",
     "ShopID S, AddressID S, GroupID S, Caption A60, Status S, MailAddress A200, IsMobile L, Memo A200"},
    {"Con_Mail_Pub", "",
     "ShopID S, ContentID S, CategoryID S, Caption A60, DMTypeID S, PlainText L, ForHandyTel L, Body M100"},
    {"DM_List.db", "ShopID;ActionID;CustomerID",
     "ShopID S, ActionID I, CustomerID I, Selected L, Status S, Date D, MediaType S, ToAddress A120, "
     "Contents M40"},
    {"DM_Mail.db", "ShopID;ActionID",
     "ShopID S, ActionID I, Date D, Caption A60, PlainText L, ForHandyTel L, Body M100"},
    {"Customer.db", "CustomerID;ShopID",
     "CustomerID I, ShopID S, FamilyName A20, FirstName A20, KanaFamilyName A20, KanaFirstName A20, "
     "Sexuality S, PostNo1 A3, PostNo2 A4, Address1 A60, Address2 A60, Tel1 A20, Tel2 A20, FAX A20, Email1 "
     "A60, Email2 A60, MailType1 S, MailType2 S, Birthday D, BloodType S, Married L, AreaID S, JobID S, "
     "ReasonID S, DMTypeID S, HairStyleID S, PermaStyleID S, ColorStyleID S, IntroducedType S, "
     "IntroducedShopID S, IntroducedCustomerID I, IntroducedStaffID S, LastShopID S, Memo M60, GenerationID "
     "S, IntroducedRelationID S, RegisterDate D, LastDate D, AddressBarcode A30, IsMailCustomer L, "
     "DisabledEmailDM L, DisabledLetterDM L, LastUpdate D, CustomerKey A20, Tel1ID A20, Tel2ID A20, "
     "DefaultPhotoID S, FrontPhotoID S, SidePhotoID S, BackPhotoID S, MemberTypeID S, HomeStateID S, Hobby1 "
     "S, Hobby2 S, Hobby3 S, AccessMethodID S, DistanceID S, RankID S, iArea S, Latitude N, Longitude N, "
     "Distance N, NearestStationID S, ABCGenerationID S, AvgCycle S"},
    {"Slip.db", "ShopID;SlipID",
     "ShopID S, SlipID I, Date D, Status S, CustomerID I, CustomerShopID S, AreaID S, JobID S, LastDate D, "
     "IsShopCustomer L, InTime T, OutTime T, Stay T, PayMethod S, ReceivedMoney $, LastUpdate D, UpdateCount "
     "S, ReserveID I, SlipStaffID S, Memo A200, ReasonID S, GenerationID S, Completed L, CustomerTypeID S, "
     "IntroducedType S, StaffID S, NamedStaffID S, LastSlipID S, LastStaffID S, LastNamedStaffID S, NextDate "
     "D, CashSales $, CardSales $, SpecialOff $, Completed_Customer L, Completed_Staff L, Completed_Items L, "
     "Completed_App L, Completed_Work L, Completed_Else L, IsLocked L, TaxType S, TaxRate N, FractionType S, "
     "RoundType S, IsNewCustomer L, IntroducedShopID S, IntroducedCustomerID I, IntroducedStaffID S, "
     "IntroducedRelationID S, CustomerCaption A40, StartTime T, EndTime T, SlipCheckParams I, KeepLabel A10, "
     "IsReserved L, CustomerKey A20, MemberTypeID S, CustomerRankID S, Sexuality S"},
    {"_Slip.db", "ShopID;SlipID",
     "ShopID S, SlipID I, Date D, Status S, CustomerID I, CustomerShopID S, AreaID S, JobID S, LastDate D, "
     "IsShopCustomer L, InTime T, OutTime T, Stay T, PayMethod S, ReceivedMoney $, LastUpdate D, UpdateCount "
     "S, ReserveID I, SlipStaffID S, Memo A200, ReasonID S, GenerationID S, Completed L, CustomerTypeID S, "
     "IntroducedType S, StaffID S, NamedStaffID S, LastSlipID S, LastStaffID S, LastNamedStaffID S, NextDate "
     "D, CashSales $, CardSales $, SpecialOff $, Completed_Customer L, Completed_Staff L, Completed_Items L, "
     "Completed_App L, Completed_Work L, Completed_Else L, IsLocked L, TaxType S, TaxRate N, FractionType S, "
     "RoundType S, IsNewCustomer L, IntroducedShopID S, IntroducedCustomerID I, IntroducedStaffID S, "
     "IntroducedRelationID S, CustomerCaption A40, StartTime T, EndTime T, SlipCheckParams I, KeepLabel A10, "
     "IsReserved L, CustomerKey A20, MemberTypeID S, CustomerRankID S, Sexuality S"},
    {"Slip_R.db", "ShopID;SlipID",
     "ShopID S, SlipID I, Date D, Status S, CustomerID I, AreaID S, JobID S, LastDate D, IsShopCustomer L, "
     "PayMethod S, InTime T, OutTime T, LastUpdate D, Sexuality S, TechSalesWithoutTax $, "
     "ItemSalesWithoutTax $, TotalSalesWithoutTax $, Tax $, TotalSalesWithTax $, LargeTechCategory_00 S, "
     "LargeTechCategory_01 S, LargeTechCategory_02 S, LargeTechCategory_03 S, LargeTechCategory_04 S, "
     "LargeTechCategory_05 S, LargeTechCategory_06 S, LargeTechCategory_07 S, LargeTechCategory_08 S, "
     "LargeTechCategory_09 S, LargeTechCategory_10 S, LargeTechCategory_11 S, LargeTechCategory_12 S, "
     "LargeItemCategory_00 S, LargeItemCategory_01 S, LargeItemCategory_02 S, LargeItemCategory_03 S, "
     "LargeItemCategory_04 S, LargeItemCategory_05 S, LargeItemCategory_06 S, LargeItemCategory_07 S, "
     "LargeItemCategory_08 S, LargeItemCategory_09 S, LargeItemCategory_10 S, LargeItemCategory_11 S, "
     "LargeItemCategory_12 S, SlipStaffID S, ReasonID S, GenerationID S, Completed L, CustomerTypeID S, "
     "IntroducedType S, StaffID S, NamedStaffID S, LastSlipID S, LastStaffID S, LastNamedStaffID S, NextDate "
     "D, CashSales $, CardSales $, SpecialOff $, Completed_Customer L, Completed_Staff L, Completed_Items L, "
     "Completed_App L, Completed_Work L, Completed_Else L, IsLocked L, TechCount S, ItemCount S, TaxType S, "
     "TaxRate N, FractionType S, RoundType S, IsNewCustomer L, IntroducedShopID S, IntroducedCustomerID I, "
     "IntroducedStaffID S, IntroducedRelationID S, IsClaim L, TechType S, CustomerShopID S, CustomerCaption "
     "A40, StartTime T, EndTime T, SlipCheckParams I, KeepLabel A10, IsReserved L, CustomerKey A20, "
     "MemberTypeID S, CustomerRankID S"},
    {"_Slip_R.db", "ShopID;SlipID",
     "ShopID S, SlipID I, Date D, Status S, CustomerID I, AreaID S, JobID S, LastDate D, IsShopCustomer L, "
     "PayMethod S, InTime T, OutTime T, LastUpdate D, Sexuality S, TechSalesWithoutTax $, "
     "ItemSalesWithoutTax $, TotalSalesWithoutTax $, Tax $, TotalSalesWithTax $, LargeTechCategory_00 S, "
     "LargeTechCategory_01 S, LargeTechCategory_02 S, LargeTechCategory_03 S, LargeTechCategory_04 S, "
     "LargeTechCategory_05 S, LargeTechCategory_06 S, LargeTechCategory_07 S, LargeTechCategory_08 S, "
     "LargeTechCategory_09 S, LargeTechCategory_10 S, LargeTechCategory_11 S, LargeTechCategory_12 S, "
     "LargeItemCategory_00 S, LargeItemCategory_01 S, LargeItemCategory_02 S, LargeItemCategory_03 S, "
     "LargeItemCategory_04 S, LargeItemCategory_05 S, LargeItemCategory_06 S, LargeItemCategory_07 S, "
     "LargeItemCategory_08 S, LargeItemCategory_09 S, LargeItemCategory_10 S, LargeItemCategory_11 S, "
     "LargeItemCategory_12 S, SlipStaffID S, ReasonID S, GenerationID S, Completed L, CustomerTypeID S, "
     "IntroducedType S, StaffID S, NamedStaffID S, LastSlipID S, LastStaffID S, LastNamedStaffID S, NextDate "
     "D, CashSales $, CardSales $, SpecialOff $, Completed_Customer L, Completed_Staff L, Completed_Items L, "
     "Completed_App L, Completed_Work L, Completed_Else L, IsLocked L, TechCount S, ItemCount S, TaxType S, "
     "TaxRate N, FractionType S, RoundType S, IsNewCustomer L, IntroducedShopID S, IntroducedCustomerID I, "
     "IntroducedStaffID S, IntroducedRelationID S, IsClaim L, TechType S, CustomerShopID S, CustomerCaption "
     "A40, StartTime T, EndTime T, SlipCheckParams I, KeepLabel A10, IsReserved L, CustomerKey A20, "
     "MemberTypeID S, CustomerRankID S"},
    {"Slip_V.db", "ShopID;SlipID;VisitTypeID",
     "ShopID S, SlipID I, VisitTypeID S, Status S, Date D, CustomerTypeID S, StaffID S, NamedStaffID S, "
     "IsClaim L, TechSalesWithoutTax $, ItemSalesWithoutTax $, LastDate D, LastStaffID S, LastNamedStaffID "
     "S, NextDate D, CustomerID I, IsShopCustomer L, TechPointOff $, ItemPointOff $, CustomerShopID S, "
     "IsReserved L, ReserveID I, TechCount S, ItemCount S, TaxType S, TaxRate N, CustomerKey A50, Sexuality "
     "S, ReasonID S"},
    {"_Slip_V.db", "ShopID;SlipID;VisitTypeID",
     "ShopID S, SlipID I, VisitTypeID S, Status S, Date D, CustomerTypeID S, StaffID S, NamedStaffID S, "
     "IsClaim L, TechSalesWithoutTax $, ItemSalesWithoutTax $, LastDate D, LastStaffID S, LastNamedStaffID "
     "S, NextDate D, CustomerID I, IsShopCustomer L, TechPointOff $, ItemPointOff $, CustomerShopID S, "
     "IsReserved L, ReserveID I, TechCount S, ItemCount S, TaxType S, TaxRate N, CustomerKey A50, Sexuality "
     "S, ReasonID S"},
    {"Slip_T.db", "ShopID;SlipID;No",
     "ShopID S, SlipID I, No S, Status S, TechID S, Price $, Off $, SalesWithoutTax $, Tax $, SalesWithTax "
     "$, CategoryID S, LargeCategoryID S, VisitTypeID S, StaffID S, Date D, ApproachStaffID S, PrepaidID S, "
     "PrepaidNo S, SetMenuID S"},
    {"_Slip_T.db", "ShopID;SlipID;No",
     "ShopID S, SlipID I, No S, Status S, TechID S, Price $, Off $, SalesWithoutTax $, Tax $, SalesWithTax "
     "$, CategoryID S, LargeCategoryID S, VisitTypeID S, StaffID S, Date D, ApproachStaffID S, PrepaidID S, "
     "PrepaidNo S, SetMenuID S"},
    {"Slip_I.db", "ShopID;SlipID;No",
     "ShopID S, SlipID I, No S, Status S, ItemID S, Price $, Count S, TotalPrice $, Off $, SalesWithoutTax "
     "$, Tax $, SalesWithTax $, CategoryID S, LargeCategoryID S, VisitTypeID S, StaffID S, Date D, "
     "ApproachStaffID S, PrepaidID S, PrepaidNo S, SetMenuID S"},
    {"_Slip_I.db", "ShopID;SlipID;No",
     "ShopID S, SlipID I, No S, Status S, ItemID S, Price $, Count S, TotalPrice $, Off $, SalesWithoutTax "
     "$, Tax $, SalesWithTax $, CategoryID S, LargeCategoryID S, VisitTypeID S, StaffID S, Date D, "
     "ApproachStaffID S, PrepaidID S, PrepaidNo S, SetMenuID S"},
    {"Slip_C.db", "",
     "ShopID S, SlipID I, ClaimID S, VisitTypeID S, StaffID S, LastStaffID S, Date D, Memo A200"},
    {"_Slip_C.db", "",
     "ShopID S, SlipID I, ClaimID S, VisitTypeID S, StaffID S, LastStaffID S, Date D, Memo A200"},
    {"Slip_Ap.db", "",
     "ShopID S, SlipID I, ItemType S, MenuID I, VisitTypeID S, CategoryID S, StaffID S, ApCount I, ApSales "
     "$, Date D"},
    {"_Slip_Ap.db", "",
     "ShopID S, SlipID I, ItemType S, MenuID I, VisitTypeID S, CategoryID S, StaffID S, ApCount I, ApSales "
     "$, Date D"},
    {"Slip_W.db", "",
     "ShopID S, SlipID I, WorkID S, VisitTypeID S, CategoryID S, StaffID S, Point N, Price $, Minutes S, "
     "Date D"},
    {"_Slip_W.db", "",
     "ShopID S, SlipID I, WorkID S, VisitTypeID S, CategoryID S, StaffID S, Point N, Price $, Minutes S, "
     "Date D"},
    {"Shop.db", "ShopID",
     "ShopID S, CompanyID S, ShopName A60, ShopType S, PostNo1 A3, PostNo2 A4, Address1 A60, Address2 A60, "
     "Tel1 A20, Tel2 A20, Fax A20, LocationID S, FloorSpace N, Parking S, CutChairs S, ShampooChairs S, "
     "SalesWeightNormal N, SalesWeightHoliday N, SortIndex S, iArea S, Latitude N, Longitude N, Distance N, "
     "NearestStationID S, CaptainStaffID S, OpenDate D, EnabledCredit L, EnabledPrepaid L, "
     "PrimaryVisitTypeID S, PrepaidType S, Status S"},
    {"Staff.db", "StaffID",
     "StaffID S, CompanyID S, ShopID S, Status S, FamilyName A20, FirstName A20, KanaFamilyName A20, "
     "KanaFirstName A20, Sexuality S, Rank S, PostNo1 A3, PostNo2 A4, Address1 A60, Address2 A60, Tel1 A20, "
     "Tel2 A20, Fax A20, Birthday D, BloodType S, EnteredDate D, EmploymentType S, Memo A200, IsEverywhere "
     "L, SortIndex S, PrimaryVisitTypeID S, Email1 A60, Email2 A60, MyNumber A40"},
    {"Staff_V.db", "StaffID;VisitTypeID", "StaffID S, VisitTypeID S"},
    {"Rank.db", "RankID", "RankID S, Caption A40, Category S, Status S, IsStylist L, SortIndex S"},
    {"V_Type.db", "VisitTypeID", "VisitTypeID S, Caption A60, Status S, SortIndex S, ParentID S"},
    {"Menu_T.db", "TechID",
     "TechID S, Status S, Caption A60, Price $, CategoryID S, Minutes S, Memo A200, SortIndex S, Barcode "
     "A13, PrepaidID S, ShortCaption A20, IsPrepaid L, PrepaidParentID S, PrepaidItemType S, PrepaidStyle S, "
     "PrepaidMax N, PrepaidExpireType S, PrepaidDoseID I, Cost $"},
    {"Menu_I.db", "ItemID",
     "ItemID S, Status S, Caption A60, Price $, CategoryID S, Cost $, SupplierID S, ForSale L, ForInner L, "
     "WarningCount S, SortIndex S, Memo A200, Barcode A13, PrepaidID S, ShortCaption A20, MakerID S, TaxType "
     "S, Quantity S, QuantityUnit S, UnitCaption A10, IsPrepaid L, PrepaidParentID S, PrepaidItemType S, "
     "PrepaidStyle S, PrepaidMax N, PrepaidExpireType S, PrepaidDoseID I"},
    {"D_Shop.db", "Date;ShopID",
     "Date D, ShopID S, Enabled L, OpenTime T, CloseTime T, WeatherID S, ShopStatus S, WorkMinutes S, "
     "DayOfWeek S, DayType S, DayTypeEx S, IsHoliday L, SalesWeight N"},
    {"D_Staff.db", "Date;ShopID;StaffID",
     "Date D, ShopID S, StaffID S, Status S, Shift S, Attendance S, InTime T, OutTime T, Memo A100, WorkTime "
     "@, IsNextDay L, HasBlunk L, BlunkTime @, IsLocked L, WorkMinutes S, BlunkMinutes S"},
    {"Stock.db", "ShopID;StockID",
     "ShopID S, StockID I, ItemID S, Status S, Date D, OldCount I, InCount I, OutCount I, NewCount I, SlipID "
     "I, Memo A200, OrderID I, SupplierID S, UnitMoney $, TotalIn $, TotalOut $, IgnoreTotal L, InKind S, "
     "OutKind S, TotalTag I, RefShopID S"},
    {"Order.db", "ShopID;OrderID",
     "ShopID S, OrderID I, Date D, Status S, StaffID S, SupplierID S, ToIndex S, TotalOrderWithoutTax $, "
     "OrderTax $, TotalOrderWithTax $, StockStatus S, Memo A200, TaxType S, TaxRate N, FractionType S, "
     "RoundType S"},
    {"Order_I.db", "",
     "ShopID S, OrderID I, ItemID S, Status S, Cost $, OrderCount I, TotalCost $, Tax $, Memo A200, Date D"},
    {"Act_DM.db", "ShopID;ActionID",
     "ShopID S, ActionID I, Enabled L, Status S, MainStaffID S, Caption A60, MediaType S, DMTypeID S, Date "
     "D, StartDate D, EndDate D, Result I, Memo A200, ResultMemo A200, DesignFileName A200, Design G200, "
     "DesignType S, Purpose A200, EditPassword A40, ListCount I, OutputCount I, CreateTime @, UpdateTime @, "
     "OutputTime @"},
    {"Ana_LC.db", "ID;LargeCategoryID",
     "ID S, LargeCategoryID S, Caption A60, IsDouble L, IsOr L, OmitCategories A200, AddTotal L, SortNo S"},
    {"Ser_Res.db", "ShopID;SearchID",
     "ShopID S, SearchID S, Caption A60, StoreResult L, Date D, Option M, Result M, Memo A200, ResultCount "
     "I, CustomerShopID S, DataVersion S, LastUpdate D"},
    {"Area.db", "AreaID", "AreaID S, Caption A60, Status S, SortIndex S"},
    {"Job.db", "JobID", "JobID S, Caption A60, Status S, SortIndex S"},
    {"Reason.db", "ReasonID", "ReasonID S, Caption A60, Status S, SortIndex S"},
    {"Weather.db", "WeatherID", "WeatherID S, Caption A60, Status S, SortIndex S"},
    {"Cate_T.db", "CategoryID",
     "CategoryID S, VisitTypeID S, LargeCategoryID S, Caption A60, Status S, SortIndex S"},
    {"Cate_I.db", "CategoryID",
     "CategoryID S, VisitTypeID S, LargeCategoryID S, Caption A60, Status S, SortIndex S"},
    {"Cate_LT.db", "LargeCategoryID", "LargeCategoryID S, VisitTypeID S, Caption A60, Status S, SortIndex S"},
    {"Cate_LI.db", "LargeCategoryID", "LargeCategoryID S, VisitTypeID S, Caption A60, Status S, SortIndex S"},
    {"Supplier.db", "SupplierID",
     "SupplierID S, Status S, CompanyName A60, KanaCompanyName A60, PostNo1 A3, PostNo2 A4, Address1 A60, "
     "Address2 A60, Tel1 A20, Tel2 A20, Fax A20, Email A60, Person1 A40, Person2 A40, Memo A100, SortIndex "
     "S"},
    {"Work.db", "WorkID",
     "WorkID S, VisitTypeID S, CategoryID S, Status S, Caption A60, Point N, Price $, Minutes S, SortIndex "
     "S"},
    {"Claim.db", "ClaimID", "ClaimID S, Caption A60, CategoryID S, Status S"},
    {"c_type.db", "CustomerTypeID", "CustomerTypeID S, Caption A60, Status S"},
    {"Cycle.db", "CycleID", "CycleID S, Caption A60, Status S, MinDays S, MaxDays S"},
    {"DMType.db", "DMActionTypeID", "DMActionTypeID S, Caption A60, Status S, SortIndex S"},
    {"Style_H.db", "ID", "ID S, Caption A60, Status S, SortIndex S"},
    {"Style_C.db", "ID", "ID S, Caption A60, Status S, SortIndex S"},
    {"Style_P.db", "ID", "ID S, Caption A60, Status S, SortIndex S"},
    {"Con_Mail.db", "ShopID;ContentID",
     "ShopID S, ContentID S, CategoryID S, Caption A60, DMTypeID S, PlainText L, ForHandyTel L, Body M100"},
    {"Cust_Pt.db", "ShopID;CustomerID;No",
     "ShopID S, CustomerID I, No I, Date D, UsePoint I, AddPoint I, TotalPoint I, NippouID I, StaffID S"},
    {"PostNo.db", "", "PostNo A7, State A10, CityName A30, Address A100"},
    {"tikibrz.db", "Year;Month;StaffID",
     "Year S, Month S, StaffID S, ShopID S, Enabled L, ColorAP I, TenpanSales I, AGAP I, Kaikin I, AddPoint "
     "I"},
};

}  // namespace

// Returns a view of the array and copies nothing. The span takes its length from the array, so a
// new entry needs no count to be updated, and it stays valid after the call because the array has
// static storage. Entries come in the order written above, which is not alphabetical, so finding
// one table by name means scanning. Names need care when matching: Maker.DB has a capital
// extension, Con_Mail_Pub has none, and names such as _Slip.db and Slip.db are separate entries
// with the same key and columns.
std::span<const TExpectedTable> ExpectedTables() { return Expected; }
