-- What the program needs to start: the master language, the base session and
-- a first login. Runs after the data files of this folder are loaded.

INSERT INTO LANG (LA_ID, LA_NAME) VALUES (1, 'English');

-- The base session: public, never deleted, exported or sent; a study of the
-- current year in Switzerland, general accountancy, coefficient 1, status 0.
INSERT INTO T_SESSION (SE_ID, SE_TIMESTAMP, SE_NAME, SE_STATUS, SE_YEAR, SE_OPNAME, SE_COUNTRYID,
                       SE_GCC, SE_TRAFFIC, SE_ACCOUNTANCY, SE_IsGSM, SE_UID)
VALUES (1, strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime'), 'Base', 0,
        CAST(strftime('%Y', 'now', 'localtime') AS INTEGER), '',
        (SELECT CO_ID FROM COUNTRY WHERE CO_ISOID = 'CH'), 1, 0, 2, 0, NULL);

-- The first login "admin", Administrator and Responsible. Its password is
-- "admin" (a salted PBKDF2-SHA256 digest, as every stored password); the
-- README asks to change it at once.
INSERT INTO USERS (U_ID, U_NAME, U_PASSWD, U_ADMIN, U_RESPONSIBLE)
VALUES (1, 'admin', 'pbkdf2-sha256$200000$HVOBUtI6pM4BmM5MLe/m2w==$4Ypxxdor57zCJN13ywH5Q+11wmXli3TJUxoxzxizJB4=', 1, 1);
